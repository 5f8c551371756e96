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

#include <cstring>
#include <new>

namespace ss7 {

using engine::CTree;
using engine::LevelMessage;
using engine::TError;
using engine::TLayerNode;
using engine::TProtocol;

namespace {

constexpr const char* kInvalidId = "Invalid protocol Id";
constexpr const char* kNoProtocol = "Required protocol not exist";
constexpr const char* kDuplicate = "C7::Duplicate component";

bool validId(int id) { return id >= 0 && id < CCS7::kSlots; }

LevelMessage* next(LevelMessage* level) { return level ? level->nextLevel() : nullptr; }

void markedLine(LevelMessage* level, const char* text)
{
    if (!level)
        return;
    level->addLine(LevelMessage::FullAndShort, text);
    level->markLine(LevelMessage::FullAndShort);
}

void column2(LevelMessage* level, const char* text)
{
    if (level)
        level->setColumn(2, text);
}

} // namespace

CCS7::CCS7() = default;

CCS7::~CCS7() = default;

TProtocol* CCS7::protocol(int id) const
{
    return validId(id) ? m_protocols[std::size_t(id)].get() : nullptr;
}

TProtocol* CCS7::protocolForKind(int kindId) { return protocol(kindId); }

void CCS7::KillProtocol(int id)
{
    if (!validId(id))
        throw TError(0, "CCS7 :: Kill Protocol", kInvalidId);
    m_protocols[std::size_t(id)].reset();
}

TProtocol* CCS7::CreateProtocol(int id, const char* name, int32_t protocolId,
                                const char* sourceFile)
{
    if (!validId(id))
        throw TError(0, "CCS7 :: Create Protocol", kInvalidId);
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
    m_protocols[std::size_t(id)] = std::move(p);
    return m_protocols[std::size_t(id)].get();
}

void CCS7::AddComponent(int id, std::unique_ptr<engine::TComponent> component)
{
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, "CCS7 add component", kNoProtocol);
    p->AddComponent(std::move(component));
}

void CCS7::AddMessage(int id, std::unique_ptr<engine::TMessage> message)
{
    TProtocol* p = protocol(id);
    if (!p)
        throw TError(0, "CCS7 add message", kNoProtocol);
    p->AddMessage(std::move(message));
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

bool CCS7::IsProtocolLoaded(const char* fileName) const
{
    if (!fileName)
        return false;
    for (int id = 1; id < kSlots; ++id) {
        const TProtocol* p = m_protocols[std::size_t(id)].get();
        if (p && p->sourceFile() && std::strcmp(p->sourceFile(), fileName) == 0)
            return true;
    }
    return false;
}

int32_t CCS7::Decode(const uint8_t* data, int32_t length, LevelMessage* level, CTree** tree,
                     std::string* remark, TLayerNode** layers)
{
    if (tree)
        *tree = nullptr;
    if (layers)
        *layers = nullptr;
    if (length < 0 || (!data && length > 0))
        throw TError(0, "CCS7 :: Decode", "Invalid arguments");
    if (remark)
        remark->clear();
    context().remaining = length;
    context().depth = 0;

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
            markedLine(level, "Sorry. MTP2 not currently supported.");
        }
        return 0;
    }
    // Hex dumps and the user part's layer go through these helpers.
    auto dump = [&](LevelMessage* l, int32_t fromOctet, int32_t count, int list,
                    const char* prefix) {
        int32_t position = fromOctet * 8;
        mtp2->addAsHex(data, length, &position, count, l, list, prefix, 0);
    };
    auto unknownUserPart = [&](LevelMessage* l) {
        if (!l)
            return;
        l->setTitle("????");
        markedLine(l, "Unknown user part");
        dump(l, 8, -1, LevelMessage::FullAndShort, "Contents:");
        dump(l, 8, -1, LevelMessage::Hex, "   ");
    };
    auto layer = [&](int key, TProtocol* p) {
        auto t = std::make_unique<CTree>(p);
        CTree* raw = t.get();
        root->addChild(std::make_unique<TLayerNode>(this, key, std::move(t)));
        *last = raw;
        return raw;
    };

    root->setTree(std::make_unique<CTree>(mtp2));
    *last = root->getTree();
    int32_t position = 0;
    const int32_t result = mtp2->decodeMessage(data, length, level, *last, &position, remark);
    if (result != 7 || length <= 3)
        return result;

    LevelMessage* mtp3Level = next(level);
    TProtocol* mtp3 = protocol(MTP3);
    if (!mtp3) {
        if (mtp3Level) {
            mtp3Level->setTitle("MTP3");
            markedLine(mtp3Level, "Sorry. MTP3 not currently supported.");
            dump(mtp3Level, 3, 5, LevelMessage::FullAndShort, "   ");
        }
        unknownUserPart(next(mtp3Level));
        return result;
    }
    CTree* mtp3Tree = layer(MTP3, mtp3);
    position = 24;
    mtp3->decodeMessage(data, length, mtp3Level, mtp3Tree, &position, remark);

    const int32_t user = mtp3->getNextProtocol(mtp3Tree);
    switch (user) {
    case ISUP: {
        LevelMessage* l = next(mtp3Level);
        if (TProtocol* p = protocol(ISUP)) {
            int32_t at = 64;
            p->decodeMessage(data, length, l, layer(ISUP, p), &at, remark);
        } else if (l) {
            l->setTitle("ISUP");
            markedLine(l, "Sorry. ISUP not currently supported.");
            dump(l, 8, -1, LevelMessage::FullAndShort, "   ");
        }
        break;
    }
    case SCCP: {
        LevelMessage* l = next(mtp3Level);
        auto* sccp = dynamic_cast<SCCPProtocol*>(protocol(SCCP));
        if (!sccp) {
            if (l) {
                l->setTitle("SCCP");
                markedLine(l, "Sorry. SCCP not supported in this version.");
                dump(l, 8, -1, LevelMessage::Hex, "   ");
            }
            break;
        }
        CTree* sccpTree = layer(SCCP, sccp);
        int32_t at = 64;
        sccp->decodeMessage(data, length, l, sccpTree, &at, nullptr);
        const int32_t userData = sccp->userDataPosition();
        if (userData < 0)
            break;
        decodeSccpUser(data, length, l, root, last, remark, sccp->getNextProtocol(sccpTree),
                       userData);
        break;
    }
    case HUP: {
        LevelMessage* l = next(mtp3Level);
        if (TProtocol* p = protocol(HUP)) {
            column2(l, "HUP");
            int32_t at = 60;
            p->decodeMessage(data, length, l, layer(HUP, p), &at, remark);
        } else if (l) {
            l->setTitle("HUP");
            markedLine(l, "Sorry. HUP not currently supported.");
            dump(l, 8, -1, LevelMessage::FullAndShort, "   ");
        }
        break;
    }
    case SNT:
    case SNM: {
        if (TProtocol* p = protocol(user)) {
            int32_t at = position;
            p->decodeMessage(data, length, mtp3Level, layer(user, p), &at, remark);
        } else if (mtp3Level) {
            markedLine(mtp3Level, user == SNT ? "Sorry. SNT not currently supported."
                                              : "Sorry. SNM not currently supported.");
            dump(mtp3Level, 8, -1, LevelMessage::FullAndShort, user == SNT ? "   " : "Contents:");
        }
        break;
    }
    case -1:
        break;
    default:
        unknownUserPart(next(mtp3Level));
        break;
    }
    return result;
}

void CCS7::decodeSccpUser(const uint8_t* data, int32_t length, LevelMessage* sccpLevel,
                          TLayerNode* root, CTree** last, std::string* remark, int32_t user,
                          int32_t userData)
{
    // The named layer with its tree and node, else the fallback into the level only.
    auto above = [&](int id, const char* column, int fallback1, int fallback2) {
        if (TProtocol* p = protocol(id)) {
            column2(sccpLevel, column);
            auto t = std::make_unique<CTree>(p);
            CTree* raw = t.get();
            root->addChild(std::make_unique<TLayerNode>(this, id, std::move(t)));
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
