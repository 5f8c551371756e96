/*
 * Decodes a frame in two steps: LAPD first, then one layer-3 protocol from the bit position where
 * LAPD stopped. CreateProtocol fills the slots and sets the family kind, which decodeLayers later
 * uses to choose between DSS1 and the A-bis pair. Decode owns the node tree until decodeLayers has
 * succeeded, so an early return or an exception destroys it.
 */
#include "dss.h"

#include "dssprotocols.h"

#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

namespace dss {

using engine::CTree;
using engine::LevelMessage;
using engine::addMarkedLine;
using engine::TError;
using engine::TLayerNode;
using engine::TProtocol;

namespace {

const char* notSupported(int id)
{
    switch (id) {
    case DSS::DSS1: return "DSS1 Not Supported";
    case DSS::ABIS_OM: return "A_BIS_OM Not Supported";
    default: return "A_BIS Not Supported";
    }
}

// The SAPI of the frame's address from the LAPD tree; -1 without one.
int32_t sapiOf(const TProtocol& lapd, const CTree& tree)
{
    static constexpr const char* kFormats[] = {"Iformat", "Sformat", "Uformat"};
    const int sapi = lapd.findIdByName("SAPI");
    if (sapi < 0)
        return -1;
    for (const char* name : kFormats) {
        const int id = lapd.findIdByName(name);
        // The first format present in the tree decides, and its id followed by the SAPI id forms
        // the path to the value.
        if (id >= 0 && tree.GetTreeIdById(id) >= 0)
            return tree.GetValueByPath(std::array<int, 2>{id, sapi});
    }
    return -1;
}

} // namespace

DSS::DSS() : TFamilyStack("DSS", kFirstId, kSlots, kFirstId) {}

DSS::~DSS() = default;

TProtocol* DSS::protocolForKind(int kindId)
{
    switch (kindId) {
    case LAPD:
    case DSS1:
    case ABIS: return protocol(kindId);
    default: return nullptr;
    }
}

TProtocol* DSS::CreateProtocol(int id, const char* name, int32_t protocolId, const char* sourceFile)
{
    // Empties the slot and also checks the range: an id outside 64-67 throws here, so the default
    // case below can only mean ABIS_OM.
    KillProtocol(id);
    engine::TDecodeContext* ctx = &context();
    std::unique_ptr<TProtocol> p;
    switch (id) {
    case LAPD: p = std::make_unique<LAPDProtocol>(name, protocolId, sourceFile, ctx); break;
    case DSS1:
        p = std::make_unique<DSS1Protocol>(name, protocolId, sourceFile, ctx);
        // The kind follows the layer-3 protocol created last; creating LAPD leaves it as it was.
        m_kind = KindDss1;
        break;
    case ABIS:
        p = std::make_unique<ABisProtocol>(name, protocolId, sourceFile, ctx);
        m_kind = KindAbis;
        break;
    default:
        p = std::make_unique<ABisOMProtocol>(name, protocolId, sourceFile, ctx);
        m_kind = KindAbis;
        break;
    }
    return setProtocol(id, std::move(p));
}

int32_t DSS::Decode(const uint8_t* data, int32_t length, LevelMessage* level, CTree** tree,
                    std::string* remark, TLayerNode** layers)
{
    startDecode(data, length, tree, remark, layers);

    auto root = std::make_unique<TLayerNode>(this, LAPD);
    CTree* last = nullptr;
    const int32_t result = decodeLayers(data, length, level, root.get(), &last, remark);
    if (result < 0)
        return 0;
    // The tree belongs to a node, so it is handed out only if the caller also takes the nodes;
    // otherwise it would dangle once root is destroyed.
    if (tree && layers)
        *tree = last;
    if (layers)
        *layers = root.release();
    return result;
}

// -1 when the chosen layer-3 protocol is missing: the caller hands out no layer tree.
int32_t DSS::decodeLayers(const uint8_t* data, int32_t length, LevelMessage* level,
                          TLayerNode* root, CTree** last, std::string* remark)
{
    if (level)
        level->setColumn(2, "LAPD");
    TProtocol* lapd = protocol(LAPD);
    if (!lapd) {
        if (level) {
            level->setTitle("LAPD");
            addMarkedLine(level, "LAPD Not Supported");
        }
        return -1;
    }
    root->setTree(std::make_unique<CTree>(lapd));
    CTree* lapdTree = root->getTree();
    *last = lapdTree;
    int32_t position = 0;
    // The id sits above the low eight bits: a LAPD result of 3 gives 64 * 256 + 3 = 16387. If
    // layer 3 runs, its own value replaces this one.
    int32_t result = LAPD * 256 + lapd->decodeMessage(data, length, level, lapdTree, &position,
                                                      remark);

    int id = DSS1;
    // In the A-bis kind, SAPI 62 selects ABIS_OM; any other value, including -1 for none found,
    // selects ABIS.
    if (m_kind != KindDss1)
        id = sapiOf(*lapd, *lapdTree) == kOmSapi ? ABIS_OM : ABIS;
    TProtocol* l3 = protocol(id);
    // Checked before the remaining length, so even a frame that ends with LAPD needs its layer-3
    // protocol.
    if (!l3) {
        addMarkedLine(level, notSupported(id));
        return -1;
    }

    // Positions count bits while length counts octets, so 20 octets end at 160; widening first
    // keeps the product from overflowing.
    const int64_t end = int64_t(length) * 8;
    LevelMessage* at = level;
    if (position < end) {
        CTree* raw = addLayerNode(*root, id, *l3);
        *last = raw;
        if (level)
            at = level->nextLevel();
        result = id * 256 + l3->decodeMessage(data, length, at, raw, &position, remark);
    } else {
        *last = nullptr;
    }

    // Holds only after layer 3 has run, as otherwise no bits were left. The leftover is listed at
    // that layer's level, and the result stays unchanged.
    if (position < end && at) {
        at->markLine(LevelMessage::FullAndShort);
        addMarkedLine(at, "Error: Message too long");
        int32_t from = position;
        lapd->addAsHex(data, length, &from, -1, at, LevelMessage::FullAndShort, "Remainder:", 1);
        at->markLine(LevelMessage::FullAndShort);
    }
    return result;
}

TProtocol& DSS::reader() const
{
    TProtocol* lapd = protocol(LAPD);
    if (!lapd)
        throw TError(0, "DSS FILTER", "LAPD Not Loaded");
    return *lapd;
}

} // namespace dss
