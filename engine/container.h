#pragma once

#include "attribute.h"
#include "component.h"
#include "expr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// What the bit containers, choices and sets share: up to 256 parts (component id and
// owned attributes), an indent and an optional heading text.
class TConstructed : public TComponent {
public:
    static constexpr int kMaxParts = 256;

    struct Part {
        int componentId;
        std::unique_ptr<TAttribute> attributes;
    };

    ~TConstructed() override;

    void addSubcomponent(int componentId, std::unique_ptr<TAttribute> attributes);
    int partCount() const { return int(m_parts.size()); }
    const Part& part(int i) const { return m_parts[std::size_t(i)]; }
    const std::string& text() const { return m_text; }
    int32_t indent() const { return m_indent; }
    void setIndent(int32_t indent) { m_indent = indent; }
    int kind() const override { return 0; }

    // The alternative for a tag value: the first part whose selector equals it, else the
    // first DEFAULT part (also for a negative value); null when none.
    const Part* select(int32_t value, const CTree* branch) const;

protected:
    TConstructed(TProtocol* protocol, int cls, int id, std::string text);

    // Writes the heading line, with an empty line before it when asked.
    void heading(LevelMessage* level, bool emptyLineBefore) const;

    std::vector<Part> m_parts;
    std::string m_text;
    int32_t m_indent = 0;

private:
    struct Selectors {
        std::unordered_map<int32_t, int> byValue;
        int defaultPart = -1;
        bool constantOnly = true;
    };
    mutable std::unique_ptr<Selectors> m_selectors;
};

// CONTAINER and PARAMETER bodies: the parts in order.
class TContainer : public TConstructed {
public:
    TContainer(TProtocol* protocol, std::string text, int id, bool headingFlag, bool fixedFlag,
               int bitOrder, std::unique_ptr<TExpression> valueExpression);
    ~TContainer() override;

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree, const TAttribute* attributes) override;
    int32_t encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                   int32_t index) override;

    bool headingFlag() const { return m_heading; }
    bool fixedFlag() const { return m_fixed; }
    int containerBitOrder() const { return m_bitOrder; }

private:
    bool m_heading;
    bool m_fixed;
    int m_bitOrder;
    std::unique_ptr<TExpression> m_value;
};

namespace detail {

// Where a constructed component keeps its entry and branch while it decodes; a null tree
// is replaced by a scratch tree that is dropped afterwards.
struct BranchOf {
    std::unique_ptr<CTree> scratch;
    CTree* tree = nullptr;
    int index = -1;
    CTree* branch = nullptr;
    BranchOf(TComponent* component, CTree* given);
};

// Saves the protocol's bit order and the context's depth, remaining and start bit, and
// restores them on every exit.
class ContextGuard {
public:
    explicit ContextGuard(TProtocol* protocol);
    ~ContextGuard();
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

private:
    TProtocol* m_protocol;
    int m_bitOrder;
    int32_t m_depth;
    int32_t m_remaining;
    int32_t m_startBit;
};

// The attributes of one part, collected.
struct PartAttributes {
    const TAttribute* multiple = nullptr;
    bool anyOptional = false;        // OPTIONAL, with or without expression
    bool plainOptional = false;      // OPTIONAL without expression
    bool encodeOptional = false;
    const TExpression* encodeOptionalExpr = nullptr;
    bool presentFalse = false;       // an OPTIONAL expression gave 0 (decode only)
    const TAttribute* tag = nullptr;
    const TAttribute* lengthIdent = nullptr;
    const TAttribute* lengthExpr = nullptr;
    const TAttribute* tableString = nullptr;
    const TAttribute* newLevel = nullptr;
    const TExpression* encodeValue = nullptr;
    const TExpression* defaultValue = nullptr;
    bool end = false;
    // For decode, OPTIONAL expressions are evaluated on tree.
    PartAttributes(const TAttribute* list, const CTree* tree, bool evaluate);
};

// Decodes one part count times under its length, new level and column attributes.
void decodePart(TProtocol* protocol, TComponent* component, const PartAttributes& pa,
                const TAttribute* attributes, int32_t count, const uint8_t* data, int32_t length,
                int32_t* bitPosition, LevelMessage*& level, CTree* branch,
                const char* lengthMissing);

// The alternative of a choice or set for a tag value; null when none.
const TConstructed::Part* selectAlternative(const TConstructed& c, int32_t value,
                                            const CTree* branch);

// The position at the end of the current unit (the end of the data when its length is
// unknown), never before position.
int32_t unitEnd(const TProtocol* protocol, int32_t position, int32_t length);

// The branch an encode writes into: a new entry's when index < 0, else entry index's.
CTree* branchForEncode(TComponent* component, CTree* tree, int32_t index);

// The component of a tag or length attribute; a TError naming owner and what when missing.
TComponent* required(TProtocol* protocol, int id, const char* text);

// The end-of-unit flag of the context at position.
void setEndFlag(TProtocol* protocol, int32_t position);

// Encodes count values of a part from entry index on, directly or length-prefixed.
void encodePart(TProtocol* protocol, TComponent* component, const PartAttributes& pa,
                int32_t count, uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* branch,
                int index, const char* lengthMissing, const char* misaligned);

// The entry a part encodes from: the next one of its id after `after`, or a new one with
// the default value; ENCODE_VALUE overwrites its value.
int entryForEncode(CTree* branch, int componentId, int after, const PartAttributes& pa);

} // namespace detail

} // namespace engine
