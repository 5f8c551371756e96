#include "v5protocols.h"

#include "error.h"
#include "listing.h"
#include "message.h"
#include "tree.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace v5 {

using engine::CTree;
using engine::LevelMessage;
using engine::TComponent;
using engine::TError;

namespace {

constexpr const char* kRequired = "Required component not present";

void setContext(engine::TProtocol& p, int32_t start, int32_t length)
{
    engine::TDecodeContext* ctx = p.context();
    ctx->startBit = start;
    ctx->remaining = length - start / 8;
}

} // namespace

// ---------------------------------------------------------------------------------------
// LAPV5

LAPV5Protocol::LAPV5Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                             engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "LAPV5", sourceFile, context)
{
    setBitOrder(2);
}

LAPV5Protocol::~LAPV5Protocol() = default;

void LAPV5Protocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    if (c->componentClass() == TComponent::ContainerClass &&
        std::strcmp(nameOfComponent(c), "DL_Layer") == 0)
        m_dlLayer = c;
}

int32_t LAPV5Protocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                     CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (remark)
        remark->clear();
    if (!m_dlLayer)
        throw TError(0, "LAPV5 Message decoding", kRequired);
    if (level) {
        level->setTitle(name().c_str());
        level->setColumn(2, "LAP_V5");
    }
    int32_t position = bitPosition ? *bitPosition : 0;
    setContext(*this, position, length);
    context()->depth = 0;
    m_dlLayer->decode(data, length, &position, level, tree, nullptr);
    const int efaddr = findIdByName(m_efaddrName);
    if (level && tree && efaddr >= 0) {
        const int32_t address = tree->GetValueByPath(std::array<int, 2>{m_dlLayer->id(), efaddr});
        if (address >= 0) {
            char text[16];
            const auto written = std::to_chars(text, text + sizeof text - 1, address);
            *written.ptr = '\0';
            level->setColumn(10, text);
        }
    }
    emitOutputItems(tree);
    appendRemarkTo(remark);
    if (level) {
        int32_t hex = 0;
        addAsHex(data, length, &hex, (position + 7) / 8, level, LevelMessage::Hex, " ", 0);
    }
    if (bitPosition)
        *bitPosition = position;
    return 1;
}

// ---------------------------------------------------------------------------------------
// V5 layer 3

V5L3Protocol::V5L3Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(name, protocolId, "V5L3", sourceFile, context)
{
    setBitOrder(2);
}

V5L3Protocol::~V5L3Protocol() = default;

void V5L3Protocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    const char* n = nameOfComponent(c);
    if (c->componentClass() == TComponent::ContainerClass) {
        if (!std::strcmp(n, "HEADER"))
            m_header = c;
        return;
    }
    if (c->componentClass() != TComponent::FieldClass)
        return;
    if (!std::strcmp(n, "InfoElement")) {
        m_infoElement = c;
    } else if (!std::strcmp(n, "LengthOfContext")) {
        m_lengthOfContext = c;
    } else if (!std::strcmp(n, "MType")) {
        m_mtype = c;
        rebuildMessageNames(c, 0, kNameLimit);
    }
}

TComponent* V5L3Protocol::headerComponent(const char* name)
{
    if (name) {
        if (!std::strcmp(name, "HEADER") && m_header)
            return m_header;
        if (!std::strcmp(name, "MType") && m_mtype)
            return m_mtype;
        if (!std::strcmp(name, "InfoElement") && m_infoElement)
            return m_infoElement;
        if (!std::strcmp(name, "LengthOfContext") && m_lengthOfContext)
            return m_lengthOfContext;
    }
    return TProtocol::headerComponent(name);
}

uint32_t V5L3Protocol::groupCodeOfType(int32_t type)
{
    if (type < 16)
        return 8176;
    if (type < 24)
        return 8177;
    if (type < 32)
        return 8179;
    if (type < 48)
        return 8178;
    return 8180;
}

void V5L3Protocol::setAddressColumn(const uint8_t* data, int32_t length, int32_t start,
                                    LevelMessage* level) const
{
    if (!level || start < 0 || start % 8 != 0 || start / 8 + 3 > length)
        return;
    const uint32_t o2 = data[start / 8 + 1];
    const uint32_t o3 = data[start / 8 + 2];
    uint32_t address = 0;
    switch (context()->groupCode) {
    case 8176: address = ((o2 >> 1) << 8) | o3; break;
    case 8177:
        address = (o2 & 1) ? (((o2 >> 1) << 8) | o3) : (((o2 >> 2) << 7) | (o3 >> 1));
        break;
    case 8178: address = ((o2 & 0x7F) << 6) | (o3 & 0x3F); break;
    case 8179: address = (o2 << 8) | o3; break;
    case 8180: address = o2; break;
    default: return;
    }
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text - 1, address);
    *written.ptr = '\0';
    level->setColumn(10, text);
}

int32_t V5L3Protocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string* remark)
{
    static constexpr const char* kWhere = "V5 Message decoding";
    if (level)
        level->setTitle(name().c_str());
    clearRemark();
    m_unknown = false;
    if (!m_header || !m_mtype)
        throw TError(0, kWhere, kRequired);
    const int32_t start = bitPosition ? *bitPosition : 32;
    if (level) {
        int32_t hex = start;
        addAsHex(data, length, &hex, -1, level, LevelMessage::Hex, " ", 0);
    }
    int32_t position = start;
    setContext(*this, start, length);
    context()->depth = 0;
    m_header->decode(data, length, &position, level, tree, nullptr);
    const int32_t type = m_mtype->decode(data, length, &position, level, tree, nullptr);
    setAddressColumn(data, length, start, level);
    if (engine::TMessage* m = getMessage(type)) {
        m->decode(data, length, &position, level, tree);
        if (bitPosition)
            *bitPosition = position;
    } else {
        m_unknown = true;
        if (level) {
            char text[64];
            std::snprintf(text, sizeof text, "V5 : Unknown message type (%X Hex)", unsigned(type));
            engine::addMarkedLine(level, text);
            int32_t from = position;
            addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, "Remainder:", 0);
        }
    }
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return type;
}

int32_t V5L3Protocol::encodeMessage(uint8_t* buffer, int32_t size, int32_t, CTree* tree, int32_t)
{
    if (const auto raw = encodeRawOctets(buffer, size, tree))
        return *raw;
    const int32_t type = tree && m_mtype ? tree->GetValueOfComponentById(m_mtype->id()) : -1;
    if (m_mtype && getMessage(type) && size >= 4) {
        const uint32_t code = groupCodeOfType(type);
        buffer[0] = uint8_t(code);
        buffer[1] = uint8_t(code >> 8);
        buffer[2] = uint8_t(code >> 16);
        buffer[3] = uint8_t(code >> 24);
    }
    return encodeByType(buffer, size, tree, m_mtype, "DSS Encode", "V5");
}

} // namespace v5
