#pragma once

#include "expr.h"
#include "strcond.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One component assignment of a scenario signal: by component id or by dotted path, with
// value expressions or a text (one entry per character).
struct SignalAssignment {
    int componentId = -1;
    std::unique_ptr<TComplexId> path;
    std::vector<std::unique_ptr<TExpression>> values;
    std::optional<std::string> text;
};

// A scenario signal.
struct TSignal {
    int32_t id = 0;
    std::vector<SignalAssignment> assignments;
    std::vector<std::unique_ptr<TExpression>> octets;
    std::unique_ptr<TExpression> match;
};

// One output item: "<layer>:<name>:<value>:"<text>"" when its condition holds (or it has
// none). The table is owned, or borrowed from a Field that keeps it.
struct OutputItem {
    std::string name;
    std::unique_ptr<TExpression> condition;
    std::unique_ptr<TExpression> value;
    std::unique_ptr<StrCond> ownedTable;
    const StrCond* borrowedTable = nullptr;

    const StrCond* table() const { return ownedTable ? ownedTable.get() : borrowedTable; }
};

// A next-protocol condition and the protocol id it chooses.
struct NextProtocolCondition {
    std::unique_ptr<TExpression> condition;
    int32_t protocolId = -1;
};

} // namespace engine
