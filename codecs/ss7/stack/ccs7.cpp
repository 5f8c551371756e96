#include "ccs7.h"

#include "ss7protocols.h"

#include "asn1/ber.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "error.h"
#include "format.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <new>

namespace ss7 {

using engine::CTree;
using engine::LevelMessage;
using engine::addMarkedLine;
using engine::TError;
using engine::TLayerNode;
using engine::TProtocol;

namespace {

constexpr const char* kNoProtocol = "Required protocol not exist";
constexpr const char* kDuplicate = "C7::Duplicate component";

// MTP2's result for a message signal unit.
constexpr int32_t kMtp2Msu = 7;
// A frame: three MTP2 header octets (BSN, FSN, LI), the SIO, the four-octet routing
// label, then the user part.
constexpr int32_t kMtp2HeaderOctets = 3;
constexpr int32_t kSioOctet = 3;
constexpr int32_t kSioAndLabelOctets = 5;
constexpr int32_t kUserPartOctet = 8;

LevelMessage* next(LevelMessage* level) { return level ? level->nextLevel() : nullptr; }

void column2(LevelMessage* level, const char* text)
{
    if (level)
        level->setColumn(2, text);
}

} // namespace

CCS7::CCS7() : TFamilyStack("CCS7", MTP2, kSlots, MTP3) {}

CCS7::~CCS7() = default;

TProtocol* CCS7::protocolForKind(int kindId) { return protocol(kindId); }

TProtocol* CCS7::CreateProtocol(int id, const char* name, int32_t protocolId,
                                const char* sourceFile)
{
    if (!validId(id))
        throw TError(0, "CCS7 :: Create Protocol", "Invalid protocol Id");
    KillProtocol(id);
    engine::TDecodeContext* ctx = &context();
    std::unique_ptr<TProtocol> p;
    auto msgType = [&](int32_t offset) {
        auto m = std::make_unique<MsgTypeProtocol>(name, protocolId, sourceFile, ctx);
        m->setTypeOffset(offset);
        return m;
    };
    switch (id) {
    case MTP2: p = std::make_unique<MTP2Protocol>(name, protocolId, sourceFile, ctx); break;
    case MTP3: p = std::make_unique<TProtocol>(name, protocolId, "MTP3", sourceFile, ctx); break;
    case ISUP: p = std::make_unique<ISUPProtocol>(name, protocolId, sourceFile, ctx); break;
    case SCCP: p = std::make_unique<SCCPProtocol>(name, protocolId, sourceFile, ctx); break;
    case TCAP: p = std::make_unique<TCAPProtocol>(name, protocolId, sourceFile, ctx); break;
    case MAP:
    case INAP: p = std::make_unique<MAPProtocol>(name, protocolId, sourceFile, ctx); break;
    case HUP: p = msgType(12); break;
    case SNT:
    case SNM: p = msgType(0); break;
    case MUP: p = msgType(32); break;
    case TEST: p = std::make_unique<TProtocol>(name, protocolId, "TEST", sourceFile, ctx); break;
    case INAP_TCAP:
        p = std::make_unique<TProtocol>(name, protocolId, "INAP", sourceFile, ctx);
        break;
    case MAP_TCAP:
        p = std::make_unique<TProtocol>(name, protocolId, "MAP", sourceFile, ctx);
        break;
    default: break;
    }
    return setProtocol(id, std::move(p));
}

void CCS7::DuplicateComponent(int id, int sourceComponentId, int newComponentId,
                              const engine::TBerItem* tag)
{
    if (id != TCAP && id != MAP && id != INAP)
        return;
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, kDuplicate, kNoProtocol);
    const engine::TComponent* source = p->getComponent(sourceComponentId);
    if (!source)
        throw TError(0, kDuplicate,
                     engine::format("Required component not found. DB line %d",
                                    engine::CurrentDBLine()));
    try {
        auto newTag = tag ? std::make_unique<engine::TBerItem>(tag->berClass(), tag->form(),
                                                               tag->tagNumber())
                          : std::make_unique<engine::TBerItem>();
        const auto* primitive = dynamic_cast<const engine::TPrimitive*>(source);
        const auto* constructor = dynamic_cast<const engine::Constructor*>(source);
        if (source->componentClass() == engine::TComponent::PrimitiveClass && primitive)
            p->AddComponent(std::make_unique<engine::TPrimitive>(p, std::move(newTag),
                                                                 newComponentId, *primitive));
        else if (source->componentClass() == engine::TComponent::ConstructorClass && constructor)
            p->AddComponent(std::make_unique<engine::Constructor>(p, std::move(newTag),
                                                                  newComponentId, *constructor));
        else
            throw TError(0, kDuplicate,
                         engine::format("Invalid class of component. DB line %d",
                                        engine::CurrentDBLine()));
    } catch (const std::bad_alloc&) {
        throw TError(0, kDuplicate, "Not enought memory");
    }
}

int32_t CCS7::Decode(const uint8_t* data, int32_t length, LevelMessage* level, CTree** tree,
                     std::string* remark, TLayerNode** layers)
{
    startDecode(data, length, tree, remark, layers);

    auto root = std::make_unique<TLayerNode>(this, MTP2);
    CTree* last = nullptr;
    const int32_t result = decodeLayers(data, length, level, root.get(), &last, remark);
    if (tree)
        *tree = last;
    if (layers)
        *layers = root.release();
    else if (tree)
        *tree = nullptr;
    return result;
}

int32_t CCS7::decodeLayers(const uint8_t* data, int32_t length, LevelMessage* level,
                           TLayerNode* root, CTree** last, std::string* remark)
{
    TProtocol* mtp2 = protocol(MTP2);
    if (!mtp2) {
        if (level) {
            level->setTitle("MTP2");
            addMarkedLine(level, "Sorry. MTP2 not currently supported.");
        }
        return 0;
    }
    root->setTree(std::make_unique<CTree>(mtp2));
    *last = root->getTree();
    int32_t position = 0;
    const int32_t result = mtp2->decodeMessage(data, length, level, *last, &position, remark);
    if (result != kMtp2Msu || length <= kMtp2HeaderOctets)
        return result;
    decodeMtp3(LayerWalk{data, length, root, last, remark}, next(level));
    return result;
}

void CCS7::decodeMtp3(const LayerWalk& w, LevelMessage* mtp3Level)
{
    TProtocol* mtp3 = protocol(MTP3);
    if (!mtp3) {
        if (mtp3Level) {
            mtp3Level->setTitle("MTP3");
            addMarkedLine(mtp3Level, "Sorry. MTP3 not currently supported.");
            dumpOctets(w, mtp3Level, kSioOctet, kSioAndLabelOctets, LevelMessage::FullAndShort, "   ");
        }
        unknownUserPart(w, next(mtp3Level));
        return;
    }
    CTree* mtp3Tree = addLayer(w, MTP3, mtp3);
    int32_t position = kSioOctet * 8;
    mtp3->decodeMessage(w.data, w.length, mtp3Level, mtp3Tree, &position, w.remark);
    decodeUserPart(w, mtp3->getNextProtocol(mtp3Tree), mtp3Level, position);
}

void CCS7::decodeUserPart(const LayerWalk& w, int32_t user, LevelMessage* mtp3Level, int32_t mtp3End)
{
    switch (user) {
    case ISUP:
        decodeLabelledUser(w, ISUP, "ISUP", kUserPartOctet * 8, next(mtp3Level));
        break;
    case SCCP:
        decodeSccp(w, next(mtp3Level));
        break;
    case HUP:
        // HUP's description reads the routing label's last half-octet as its own.
        decodeLabelledUser(w, HUP, "HUP", kUserPartOctet * 8 - 4, next(mtp3Level));
        break;
    case SNT:
    case SNM:
        // Network management and testing decode into the MTP3 level, from where MTP3 ended.
        if (TProtocol* p = protocol(user)) {
            int32_t at = mtp3End;
            p->decodeMessage(w.data, w.length, mtp3Level, addLayer(w, user, p), &at, w.remark);
        } else if (mtp3Level) {
            addMarkedLine(mtp3Level, user == SNT ? "Sorry. SNT not currently supported."
                                              : "Sorry. SNM not currently supported.");
            dumpOctets(w, mtp3Level, kUserPartOctet, -1, LevelMessage::FullAndShort,
                       user == SNT ? "   " : "Contents:");
        }
        break;
    case -1:
        break;
    default:
        unknownUserPart(w, next(mtp3Level));
        break;
    }
}

void CCS7::decodeLabelledUser(const LayerWalk& w, int id, const char* title, int32_t at,
                              LevelMessage* level)
{
    if (TProtocol* p = protocol(id)) {
        if (id == HUP)
            column2(level, "HUP");
        p->decodeMessage(w.data, w.length, level, addLayer(w, id, p), &at, w.remark);
    } else if (level) {
        level->setTitle(title);
        const std::string text = std::string("Sorry. ") + title + " not currently supported.";
        addMarkedLine(level, text.c_str());
        dumpOctets(w, level, kUserPartOctet, -1, LevelMessage::FullAndShort, "   ");
    }
}

void CCS7::decodeSccp(const LayerWalk& w, LevelMessage* level)
{
    auto* sccp = dynamic_cast<SCCPProtocol*>(protocol(SCCP));
    if (!sccp) {
        if (level) {
            level->setTitle("SCCP");
            addMarkedLine(level, "Sorry. SCCP not supported in this version.");
            dumpOctets(w, level, kUserPartOctet, -1, LevelMessage::Hex, "   ");
        }
        return;
    }
    CTree* sccpTree = addLayer(w, SCCP, sccp);
    int32_t at = kUserPartOctet * 8;
    sccp->decodeMessage(w.data, w.length, level, sccpTree, &at, nullptr);
    const int32_t userData = sccp->userDataPosition();
    if (userData < 0)
        return;
    decodeSccpUser(w.data, w.length, level, w.root, w.last, w.remark, sccp->getNextProtocol(sccpTree),
                   userData);
}

void CCS7::unknownUserPart(const LayerWalk& w, LevelMessage* level) const
{
    if (!level)
        return;
    level->setTitle("????");
    addMarkedLine(level, "Unknown user part");
    dumpOctets(w, level, kUserPartOctet, -1, LevelMessage::FullAndShort, "Contents:");
    dumpOctets(w, level, kUserPartOctet, -1, LevelMessage::Hex, "   ");
}

CTree* CCS7::addLayer(const LayerWalk& w, int id, TProtocol* p)
{
    *w.last = addLayerNode(*w.root, id, *p);
    return *w.last;
}

void CCS7::dumpOctets(const LayerWalk& w, LevelMessage* level, int32_t fromOctet, int32_t count,
                      int list, const char* prefix) const
{
    int32_t position = fromOctet * 8;
    protocol(MTP2)->addAsHex(w.data, w.length, &position, count, level, list, prefix, 0);
}

void CCS7::decodeSccpUser(const uint8_t* data, int32_t length, LevelMessage* sccpLevel,
                          TLayerNode* root, CTree** last, std::string* remark, int32_t user,
                          int32_t userData)
{
    // The named layer with its tree and node, else the fallback into the level only.
    auto above = [&](int id, const char* column, int fallback1, int fallback2) {
        if (TProtocol* p = protocol(id)) {
            column2(sccpLevel, column);
            CTree* raw = addLayerNode(*root, id, *p);
            *last = raw;
            int32_t at = userData;
            p->decodeMessage(data, length, next(sccpLevel), raw, &at, remark);
            return;
        }
        TProtocol* p = protocol(fallback1);
        if (!p)
            p = protocol(fallback2);
        if (!p)
            return;
        if (auto* m = dynamic_cast<MAPProtocol*>(p))
            m->setStartPosition(userData);
        else if (auto* t = dynamic_cast<TCAPProtocol*>(p))
            t->setStartPosition(userData);
        int32_t at = userData;
        p->decodeMessage(data, length, next(sccpLevel), nullptr, &at, remark);
    };
    switch (user) {
    case MAP: above(MAP_TCAP, "TCAP/MAP", MAP, TCAP); break;
    case INAP: above(INAP_TCAP, "INAP", INAP, TCAP); break;
    case MUP:
        if (protocol(MUP))
            above(MUP, "MUP", -1, -1);
        break;
    default: break;
    }
}

} // namespace ss7
