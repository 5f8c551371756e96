#include "ss7protocols.h"

#include "error.h"
#include "field.h"
#include "format.h"
#include "listing.h"
#include "message.h"
#include "tree.h"

#include <array>
#include <cstring>

namespace ss7 {

using engine::CTree;
using engine::LevelMessage;
using engine::addMarkedLine;
using engine::TComponent;
using engine::TError;

namespace {

constexpr const char* kRequired = "Required component not present";

// The entry of a protocol's header table that carries the name; none for a null name.
template <class Slot, std::size_t N>
const Slot* slotOfName(const Slot (&slots)[N], const char* name)
{
    if (!name)
        return nullptr;
    for (const Slot& slot : slots) {
        if (!std::strcmp(slot.name, name))
            return &slot;
    }
    return nullptr;
}

// A field of the class-0 kind, as the header components of ISUP and SCCP must be.
const engine::Field* asField(const TComponent* c)
{
    if (!c || c->componentClass() != TComponent::FieldClass)
        return nullptr;
    return dynamic_cast<const engine::Field*>(c);
}

void setContext(engine::TProtocol& p, int32_t start, int32_t length)
{
    engine::TDecodeContext* ctx = p.context();
    ctx->startBit = start;
    ctx->remaining = length - start / 8;
}

} // namespace

// ---------------------------------------------------------------------------------------
// MTP2

MTP2Protocol::MTP2Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "MTP2", sourceFile, context)
{
}

MTP2Protocol::~MTP2Protocol() = default;

void MTP2Protocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    if (c->componentClass() == TComponent::ContainerClass && std::strcmp(nameOfComponent(c), "MSG") == 0)
        m_msg = c;
}

int32_t MTP2Protocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (!m_msg)
        throw TError(0, "MTP2Protocol :: decodeMessage", kRequired);
    if (level) {
        level->setTitle(name().c_str());
        level->setColumn(2, "MTP2");
        int32_t hex = 0;
        addAsHex(data, length, &hex, length < 6 ? -1 : 3, level, LevelMessage::Hex, " ", 0);
    }
    std::unique_ptr<CTree> own;
    if (!tree) {
        own = std::make_unique<CTree>(this);
        tree = own.get();
    }
    int32_t position = bitPosition ? *bitPosition : 0;
    setContext(*this, position, length);
    m_msg->decode(data, length, &position, level, tree, nullptr);
    if (bitPosition)
        *bitPosition = position;

    const int msgId = m_msg->id();
    const int liId = findIdByName(m_liName);
    const int32_t li = liId < 0 ? -1 : tree->GetValueByPath(std::array<int, 2>{msgId, liId});
    int32_t result = 7;
    switch (li) {
    case 0:
        if (level)
            level->setColumn(6, "FISU");
        result = 0;
        break;
    case 1: {
        const int stId = findIdByName(m_stIndName);
        result = (stId < 0 ? -1 : tree->GetValueByPath(std::array<int, 2>{msgId, stId})) + 1;
        break;
    }
    case 2:
        result = -1;
        break;
    default:
        break;
    }
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return result;
}

// ---------------------------------------------------------------------------------------
// MTP3 users with the message type at a fixed offset

MsgTypeProtocol::MsgTypeProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                                 engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "MTP3", sourceFile, context)
{
}

MsgTypeProtocol::~MsgTypeProtocol() = default;

void MsgTypeProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TProtocol::AddComponent(std::move(component));
}

int32_t MsgTypeProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                       CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (level)
        level->setTitle(name().c_str());
    const int32_t start = bitPosition ? *bitPosition : 64;
    int32_t position = start;
    int32_t type = -1;
    const int64_t typeBit = int64_t(start) + m_typeOffset;
    if (start < 0 || typeBit < 0 || typeBit + 8 > int64_t(length) * 8) {
        addMarkedLine(level, "Error: Message too short");
    } else {
        type = int32_t(readBits(data, length, int32_t(typeBit), 8));
        int32_t hex = start;
        addAsHex(data, length, &hex, -1, level, LevelMessage::Hex, " ", 0);
        if (engine::TMessage* m = getMessage(type)) {
            setContext(*this, start, length);
            m->decode(data, length, &position, level, tree);
        } else {
            addMarkedLine(level, engine::format("Unknown message type (%X Hex)", unsigned(type)));
            int32_t from = start;
            addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, "Remainder:", 0);
        }
    }
    if (bitPosition)
        *bitPosition = position;
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return type;
}

// ---------------------------------------------------------------------------------------
// TCAP/MAP and INAP over SCCP user data

namespace {

int32_t decodeFromStart(engine::TProtocol& p, int32_t start, const char* column,
                        const char* noMessages, const uint8_t* data, int32_t length,
                        LevelMessage* level, CTree* tree, int32_t* bitPosition)
{
    if (!level)
        return 0;
    engine::TMessage* m = p.getMessage(0);
    if (!m) {
        addMarkedLine(level, noMessages);
        return 0;
    }
    level->setTitle(p.name().c_str());
    level->setColumn(2, column);
    int32_t position = start;
    setContext(p, start, length);
    p.context()->depth = 0;
    const int32_t result = m->decode(data, length, &position, level, tree);
    if (bitPosition)
        *bitPosition = position;
    return result;
}

} // namespace

MAPProtocol::MAPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                         engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "MAP", sourceFile, context)
{
}

MAPProtocol::~MAPProtocol() = default;

void MAPProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TProtocol::AddComponent(std::move(component));
}

int32_t MAPProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                   CTree* tree, int32_t* bitPosition, std::string*)
{
    return decodeFromStart(*this, m_start, "TCAP/MAP", "No messages defined!", data, length,
                           level, tree, bitPosition);
}

TCAPProtocol::TCAPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "TCAP", sourceFile, context)
{
}

TCAPProtocol::~TCAPProtocol() = default;

void TCAPProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TProtocol::AddComponent(std::move(component));
}

int32_t TCAPProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string*)
{
    return decodeFromStart(*this, m_start, "TCAP", "TCAP: No messages defined!", data, length,
                           level, tree, bitPosition);
}

// ---------------------------------------------------------------------------------------
// SCCP

SCCPProtocol::SCCPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "SCCP", sourceFile, context)
{
}

SCCPProtocol::~SCCPProtocol() = default;

const SCCPProtocol::HeaderSlot SCCPProtocol::kHeaderSlots[6] = {
    {"SCCP_param", &SCCPProtocol::m_param}, {"Point", &SCCPProtocol::m_point},
    {"Length", &SCCPProtocol::m_length},    {"Mtype_SCCP", &SCCPProtocol::m_mtype},
    {"CIC", &SCCPProtocol::m_cic},          {"SP4", &SCCPProtocol::m_sp4},
};

void SCCPProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    if (!asField(c))
        return;
    if (const auto* slot = slotOfName(kHeaderSlots, nameOfComponent(c)))
        this->*slot->member = c;
}

TComponent* SCCPProtocol::headerComponent(const char* name)
{
    if (const auto* slot = slotOfName(kHeaderSlots, name)) {
        if (TComponent* known = this->*slot->member)
            return known;
    }
    return TProtocol::headerComponent(name);
}

void SCCPProtocol::setUserDataPosition(int32_t bit) { m_userData = bit; }

int32_t SCCPProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t*, std::string*)
{
    setBitOrder(1);
    m_userData = -1;
    if (!m_mtype)
        throw TError(0, "SCCPProtocol :: decodeMessage", kRequired);
    constexpr int32_t start = 64;
    if (level) {
        level->setTitle(name().c_str());
        level->setColumn(2, "SCCP");
        int32_t hex = start;
        addAsHex(data, length, &hex, -1, level, LevelMessage::Hex, " ", 0);
    }
    int32_t position = start;
    setContext(*this, start, length);
    const int32_t type = m_mtype->decode(data, length, &position, level, tree, nullptr);
    if (engine::TMessage* m = getMessage(type)) {
        m->decode(data, length, &position, level, tree);
    } else if (level) {
        addMarkedLine(level, engine::format("SCCP : Unknown message type (%X Hex)", unsigned(type)));
        int32_t from = position;
        addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, "Contens:", 0);
    }
    return type;
}

int32_t SCCPProtocol::encodeMessage(uint8_t* buffer, int32_t size, int32_t, CTree* tree,
                                    int32_t)
{
    return encodeByType(buffer, size, tree, m_mtype, "SCCP Encode", "SCCP");
}

// ---------------------------------------------------------------------------------------
// ISUP

const ISUPProtocol::HeaderSlot ISUPProtocol::kHeaderSlots[7] = {
    {"Param", &ISUPProtocol::m_param}, {"Point", &ISUPProtocol::m_point}, {"Length", &ISUPProtocol::m_length},
    {"MType", &ISUPProtocol::m_mtype}, {"CV", &ISUPProtocol::m_cv},       {"CIC", &ISUPProtocol::m_cic},
    {"SP4", &ISUPProtocol::m_sp4},
};

ISUPProtocol::ISUPProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "ISUP", sourceFile, context)
{
}

ISUPProtocol::~ISUPProtocol() = default;

void ISUPProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    const engine::Field* f = asField(c);
    if (!f)
        return;
    const auto* slot = slotOfName(kHeaderSlots, nameOfComponent(c));
    if (!slot)
        return;
    this->*slot->member = c;
    // The message and cause names come from these two fields' value tables.
    if (slot->member == &ISUPProtocol::m_mtype)
        rebuildMessageNames(f, 1);
    else if (slot->member == &ISUPProtocol::m_cv)
        rebuildCauseNames(f, 1);
}

TComponent* ISUPProtocol::headerComponent(const char* name)
{
    if (const auto* slot = slotOfName(kHeaderSlots, name)) {
        if (TComponent* known = this->*slot->member)
            return known;
    }
    return TProtocol::headerComponent(name);
}

int32_t ISUPProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string* remark)
{
    static constexpr const char* kWhere = "ISUPProtocol :: decodeMessage";
    clearRemark();
    if (!m_cic || !m_sp4 || !m_mtype)
        throw TError(0, kWhere, kRequired);
    constexpr int32_t start = 64;
    if (level) {
        level->setTitle(name().c_str());
        int32_t hex = start;
        addAsHex(data, length, &hex, -1, level, LevelMessage::Hex, " ", 0);
    }
    int32_t position = start;
    setContext(*this, start, length);
    context()->depth = 0;
    m_cic->decode(data, length, &position, level, tree, nullptr);
    m_sp4->decode(data, length, &position, level, tree, nullptr);
    const int32_t type = m_mtype->decode(data, length, &position, level, tree, nullptr);
    if (level)
        level->setColumn(2, "ISUP");
    if (engine::TMessage* m = getMessage(type)) {
        m->decode(data, length, &position, level, tree);
    } else {
        if (level)
            level->setColumn(2, "ISUP");
        addMarkedLine(level, engine::format("ISUP : Unknown message type (%X Hex)", unsigned(type)));
        int32_t from = position;
        addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, "Contens:", 0);
    }
    if (bitPosition)
        *bitPosition = position;
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return type;
}

int32_t ISUPProtocol::encodeMessage(uint8_t* buffer, int32_t size, int32_t, CTree* tree, int32_t)
{
    if (const auto raw = encodeRawOctets(buffer, size, tree))
        return *raw;
    return encodeByType(buffer, size, tree, m_mtype, "ISUP Encode", "ISUP");
}

} // namespace ss7
