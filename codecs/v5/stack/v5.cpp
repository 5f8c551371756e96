#include "v5.h"

#include "v5protocols.h"

#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <cstring>

namespace v5 {

using engine::CTree;
using engine::LevelMessage;
using engine::TError;
using engine::TLayerNode;
using engine::TProtocol;

namespace {

constexpr const char* kInvalidId = "Invalid protocol Id";
constexpr const char* kNoProtocol = "Required protocol not exist";

bool validId(int id) { return id >= 0 && id < V5::kSlots; }

void markedLine(LevelMessage* level, const char* text)
{
    if (!level)
        return;
    level->addLine(LevelMessage::FullAndShort, text);
    level->markLine(LevelMessage::FullAndShort);
}

} // namespace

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

V5::V5() = default;

V5::~V5() = default;

TProtocol* V5::protocol(int id) const
{
    return validId(id) ? m_protocols[std::size_t(id)].get() : nullptr;
}

LAPV5Protocol* V5::lapv5() const
{
    return static_cast<LAPV5Protocol*>(m_protocols[LAPV5].get());
}

V5L3Protocol* V5::layer3() const
{
    return static_cast<V5L3Protocol*>(m_protocols[L3].get());
}

TProtocol* V5::protocolForKind(int kindId) { return protocol(kindId); }

void V5::KillProtocol(int id)
{
    if (!validId(id))
        throw TError(0, "V5 :: Kill Protocol", kInvalidId);
    m_protocols[std::size_t(id)].reset();
}

TProtocol* V5::CreateProtocol(int id, const char* name, int32_t protocolId,
                              const char* sourceFile)
{
    if (!validId(id))
        throw TError(0, "V5 :: Create Protocol", kInvalidId);
    KillProtocol(id);
    if (id == LAPV5)
        m_protocols[LAPV5] = std::make_unique<LAPV5Protocol>(name, protocolId, sourceFile, &context());
    else
        m_protocols[L3] = std::make_unique<V5L3Protocol>(name, protocolId, sourceFile, &context());
    return m_protocols[std::size_t(id)].get();
}

void V5::AddComponent(int id, std::unique_ptr<engine::TComponent> component)
{
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, "V5 add component", kNoProtocol);
    p->AddComponent(std::move(component));
}

void V5::AddMessage(int id, std::unique_ptr<engine::TMessage> message)
{
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, "V5 add message", kNoProtocol);
    p->AddMessage(std::move(message));
}

void V5::DuplicateComponent(int, int, int, const engine::TBerItem*) {}

bool V5::IsProtocolLoaded(const char* fileName) const
{
    if (!fileName)
        return false;
    for (const auto& p : m_protocols) {
        if (p && p->sourceFile() && std::strcmp(p->sourceFile(), fileName) == 0)
            return true;
    }
    return false;
}

int32_t V5::Decode(const uint8_t* data, int32_t length, LevelMessage* level, CTree** tree,
                   std::string* remark, TLayerNode** layers)
{
    if (tree)
        *tree = nullptr;
    if (layers)
        *layers = nullptr;
    if (length < 0 || (!data && length > 0))
        throw TError(0, "V5 :: Decode", "Invalid arguments");
    if (remark)
        remark->clear();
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
            markedLine(level, "LAPV5 Not Supported");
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
                auto t = std::make_unique<CTree>(l3);
                last = t.get();
                root->addChild(std::make_unique<TLayerNode>(this, L3, std::move(t)));
                deepest = level ? level->nextLevel() : nullptr;
                l3->decodeMessage(data, length, deepest, last, &position, remark);
                remainderListed = l3->lastTypeUnknown();
            } else {
                markedLine(level, "V5 Not Supported");
                remainderListed = true;
            }
        }
        if (!remainderListed && int64_t(position) < int64_t(length) * 8 && deepest) {
            markedLine(deepest, "Error: Message too long");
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
