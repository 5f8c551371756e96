#include "v5.h"

#include "v5protocols.h"

#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

namespace v5 {

using engine::CTree;
using engine::LevelMessage;
using engine::TError;
using engine::TLayerNode;
using engine::TProtocol;

const std::array<V5::Group, 5>& V5::groups()
{
    static const std::array<Group, 5> table{{
        {"v5_PSTN", "V5 PSTN", 8176},
        {"v5_CC", "V5 CC", 8177},
        {"v5_BCC", "V5 BCC", 8178},
        {"v5_Prot", "V5 PROTECTION", 8179},
        {"v5_LC", "V5 LC", 8180},
    }};
    return table;
}

const V5::Group* V5::groupOfItem(std::string_view item)
{
    for (const Group& g : groups()) {
        if (g.item == item)
            return &g;
    }
    return nullptr;
}

std::string_view V5::itemName(std::string_view remark)
{
    const std::size_t first = remark.find_first_not_of('\n');
    if (first == std::string_view::npos)
        return {};
    std::string_view line = remark.substr(first);
    line = line.substr(0, line.find('\n'));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(colon + 1);
    return rest.substr(0, rest.find(':'));
}

V5::V5() : TFamilyStack("V5", LAPV5, kSlots, LAPV5) {}

V5::~V5() = default;

LAPV5Protocol* V5::lapv5() const
{
    return static_cast<LAPV5Protocol*>(protocol(LAPV5));
}

V5L3Protocol* V5::layer3() const
{
    return static_cast<V5L3Protocol*>(protocol(L3));
}

TProtocol* V5::protocolForKind(int kindId) { return protocol(kindId); }

TProtocol* V5::CreateProtocol(int id, const char* name, int32_t protocolId,
                              const char* sourceFile)
{
    if (!validId(id))
        throw TError(0, "V5 :: Create Protocol", "Invalid protocol Id");
    KillProtocol(id);
    if (id == LAPV5)
        return setProtocol(
            id, std::make_unique<LAPV5Protocol>(name, protocolId, sourceFile, &context()));
    return setProtocol(id,
                       std::make_unique<V5L3Protocol>(name, protocolId, sourceFile, &context()));
}

void V5::DuplicateComponent(int, int, int, const engine::TBerItem*) {}

int32_t V5::Decode(const uint8_t* data, int32_t length, LevelMessage* level, CTree** tree,
                   std::string* remark, TLayerNode** layers)
{
    startDecode(data, length, tree, remark, layers);
    m_lapRemark.clear();

    auto root = std::make_unique<TLayerNode>(this, LAPV5);
    if (level)
        level->setColumn(2, "LAPV5");
    CTree* last = nullptr;
    int32_t result = 0;
    LAPV5Protocol* lap = lapv5();
    if (!lap) {
        if (level) {
            level->setTitle("LAPV5");
            engine::addMarkedLine(level, "LAPV5 Not Supported");
        }
    } else {
        root->setTree(std::make_unique<CTree>(lap));
        last = root->getTree();
        int32_t position = 0;
        const int32_t lapResult = lap->decodeMessage(data, length, level, last, &position, &m_lapRemark);
        result = lap->protocolId() * 256 + lapResult;
        if (remark)
            *remark = m_lapRemark;

        LevelMessage* deepest = level;
        bool remainderListed = false;
        if (const Group* group = groupOfItem(itemName(m_lapRemark))) {
            if (level)
                level->setColumn(2, group->column);
            context().groupCode = group->code;
            if (V5L3Protocol* l3 = layer3()) {
                last = addLayerNode(*root, L3, *l3);
                deepest = level ? level->nextLevel() : nullptr;
                l3->decodeMessage(data, length, deepest, last, &position, remark);
                remainderListed = l3->lastTypeUnknown();
            } else {
                engine::addMarkedLine(level, "V5 Not Supported");
                remainderListed = true;
            }
        }
        if (!remainderListed && int64_t(position) < int64_t(length) * 8 && deepest) {
            engine::addMarkedLine(deepest, "Error: Message too long");
            int32_t from = position;
            lap->addAsHex(data, length, &from, -1, deepest, LevelMessage::FullAndShort,
                          "Remainder:", 1);
        }
    }
    if (tree)
        *tree = last;
    if (layers)
        *layers = root.release();
    else if (tree)
        *tree = nullptr;
    return result;
}

} // namespace v5
