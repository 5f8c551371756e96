#include "v5filter.h"

#include "v5.h"
#include "v5protocols.h"

#include "field.h"
#include "strcond.h"

namespace v5 {

V5FilterData::V5FilterData()
    : lapv5Names{"V5 PSTN", "V5 Control", "V5 Protection", "V5 BCC", "V5 LinkControl",
                 nullptr, nullptr, nullptr}
{
    lapv5Switches.fill(1);
}

V5FilterData::GroupIndex V5FilterData::groupOfType(int32_t type)
{
    if (type < 16)
        return Pstn;
    if (type < 24)
        return Control;
    if (type < 32)
        return Protection;
    if (type < 48)
        return Bcc;
    return LinkControl;
}

void V5FilterData::BindNames(const V5* root)
{
    for (MessageGroup& g : groups) {
        for (auto& n : g.names)
            n.reset();
    }
    const V5L3Protocol* l3 = root ? root->layer3() : nullptr;
    const auto* mtype = l3 ? dynamic_cast<const engine::Field*>(l3->mtype()) : nullptr;
    if (!mtype)
        return;
    for (const engine::StrCond* e = mtype->valueTable(); e; e = e->next()) {
        // Only "=" entries name a type: a range entry names no single one.
        if (e->errorFlag() || e->condKind() != engine::StrCond::Equal)
            continue;
        const uint32_t v = e->value();
        if (v >= uint32_t(kMessageTypes))
            continue;
        groups[groupOfType(int32_t(v))].names[v] = e->text();
    }
}

} // namespace v5
