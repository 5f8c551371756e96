#include "dssprotocols.h"

#include "error.h"
#include "format.h"
#include "listing.h"
#include "message.h"
#include "tree.h"

#include <cstring>

namespace dss {

using engine::CTree;
using engine::LevelMessage;
using engine::addMarkedLine;
using engine::TComponent;
using engine::TError;

namespace {

constexpr const char* kRequired = "Required component not present";
constexpr int kMsbFirst = 2;

std::string cutName(const char* name)
{
    std::string s = name ? name : "";
    engine::cutText(s, kProtocolNameLimit);
    return s;
}

bool isField(const TComponent* c) { return c->componentClass() == TComponent::FieldClass; }
bool isContainer(const TComponent* c)
{
    return c->componentClass() == TComponent::ContainerClass;
}

void setContext(engine::TProtocol& p, int32_t start, int32_t length)
{
    engine::TDecodeContext* ctx = p.context();
    ctx->startBit = start;
    ctx->remaining = length - start / 8;
    ctx->depth = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// LAPD

LAPDProtocol::LAPDProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(cutName(name).c_str(), protocolId, "LAPD", sourceFile, context)
{
    setBitOrder(kMsbFirst);
}

LAPDProtocol::~LAPDProtocol() = default;

void LAPDProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    if (!isContainer(c))
        return;
    const char* n = nameOfComponent(c);
    if (!std::strcmp(n, "Iformat"))
        m_iformat = c;
    else if (!std::strcmp(n, "Sformat"))
        m_sformat = c;
    else if (!std::strcmp(n, "Uformat"))
        m_uformat = c;
}

int32_t LAPDProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (!m_iformat || !m_sformat || !m_uformat)
        throw TError(0, "LAPD Message decoding", kRequired);
    if (level) {
        level->setTitle(name().c_str());
        level->setColumn(2, "LAPD");
    }
    const uint32_t control = readBits(data, length, 16, 8);
    int32_t position = bitPosition ? *bitPosition : 0;
    setContext(*this, position, length);
    int32_t result = 0;
    TComponent* format = m_iformat;
    if (control & 1) {
        result = int32_t(control);
        format = (control & 2) ? m_uformat : m_sformat;
    }
    format->decode(data, length, &position, level, tree, nullptr);
    if (level) {
        int32_t hex = 0;
        addAsHex(data, length, &hex, position / 8, level, LevelMessage::Hex, " ", 0);
    }
    if (bitPosition)
        *bitPosition = position;
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return result;
}

// ---------------------------------------------------------------------------------------
// DSS1 layer 3

DSS1Protocol::DSS1Protocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(cutName(name).c_str(), protocolId, "DSS", sourceFile, context)
{
    setBitOrder(kMsbFirst);
}

DSS1Protocol::~DSS1Protocol() = default;

void DSS1Protocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    const char* n = nameOfComponent(c);
    if (isContainer(c)) {
        if (!std::strcmp(n, "CallReferenceValue"))
            m_callReference = c;
        return;
    }
    if (!isField(c))
        return;
    if (!std::strcmp(n, "PD")) {
        m_pd = c;
    } else if (!std::strcmp(n, "INFO_ELEM")) {
        m_infoElem = c;
    } else if (!std::strcmp(n, "Param_Length")) {
        m_paramLength = c;
    } else if (!std::strcmp(n, "MType")) {
        m_mtype = c;
        rebuildMessageNames(c, 0);
    } else if (!std::strcmp(n, "CV")) {
        rebuildCauseNames(c, 1);
    }
}

TComponent* DSS1Protocol::headerComponent(const char* name)
{
    if (name) {
        TComponent* known = nullptr;
        if (!std::strcmp(name, "PD"))
            known = m_pd;
        else if (!std::strcmp(name, "MType"))
            known = m_mtype;
        else if (!std::strcmp(name, "INFO_ELEM"))
            known = m_infoElem;
        else if (!std::strcmp(name, "Param_Length"))
            known = m_paramLength;
        else if (!std::strcmp(name, "CallReferenceValue"))
            known = m_callReference;
        if (known)
            return known;
    }
    return TProtocol::headerComponent(name);
}

int32_t DSS1Protocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (!m_pd || !m_callReference || !m_mtype)
        throw TError(0, "DSS Message decoding", kRequired);
    if (level) {
        level->setTitle(name().c_str());
        level->setColumn(2, "DSS1 L3");
    }
    const int32_t start = bitPosition ? *bitPosition : 32;
    if (level) {
        int32_t hex = start;
        addAsHex(data, length, &hex, -1, level, LevelMessage::Hex, " ", 0);
    }
    int32_t position = start;
    setContext(*this, start, length);
    const int32_t pd = m_pd->decode(data, length, &position, level, tree, nullptr);
    if (pd != 8) {
        if (level) {
            level->markLine(LevelMessage::FullAndShort);
            addMarkedLine(level, "Unknown protocol");
            int32_t from = position;
            addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, " ", 0);
            level->markLine(LevelMessage::FullAndShort);
        }
        if (bitPosition)
            *bitPosition = position;
        emitOutputItems(tree);
        appendRemarkTo(remark);
        return 0;
    }
    m_callReference->decode(data, length, &position, level, tree, nullptr);
    const int32_t type = m_mtype->decode(data, length, &position, level, tree, nullptr);
    if (engine::TMessage* m = getMessage(type)) {
        m->decode(data, length, &position, level, tree);
        if (bitPosition)
            *bitPosition = position;
    } else if (level) {
        level->addLine(LevelMessage::FullAndShort,
                       engine::format("DSS1 : Unknown message type (%X Hex)", unsigned(type)));
        int32_t from = position;
        addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, "Remainder:", 0);
        level->markLine(LevelMessage::FullAndShort);
    }
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return type;
}

int32_t DSS1Protocol::encodeMessage(uint8_t* buffer, int32_t size, int32_t, CTree* tree, int32_t)
{
    if (const auto raw = encodeRawOctets(buffer, size, tree))
        return *raw;
    return encodeByType(buffer, size, tree, m_mtype, "DSS Encode", "DSS_L3");
}

// ---------------------------------------------------------------------------------------
// A-bis radio signalling

ABisProtocol::ABisProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                           engine::TDecodeContext* context)
    : TProtocol(cutName(name).c_str(), protocolId, "ABIS", sourceFile, context)
{
    setBitOrder(kMsbFirst);
}

ABisProtocol::~ABisProtocol() = default;

void ABisProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    if (!isField(c))
        return;
    const char* n = nameOfComponent(c);
    if (!std::strcmp(n, "Tbit")) {
        m_tbit = c;
    } else if (!std::strcmp(n, "MessageGroup")) {
        m_group = c;
    } else if (!std::strcmp(n, "InfoElem")) {
        m_infoElem = c;
    } else if (!std::strcmp(n, "Param_Length")) {
        m_paramLength = c;
    } else if (!std::strcmp(n, "Mtype")) {
        m_mtype = c;
        rebuildMessageNames(c, 0);
    }
}

TComponent* ABisProtocol::headerComponent(const char* name)
{
    if (name) {
        if (!std::strcmp(name, "InfoElem") && m_infoElem)
            return m_infoElem;
        if (!std::strcmp(name, "Param_Length") && m_paramLength)
            return m_paramLength;
    }
    return TProtocol::headerComponent(name);
}

int32_t ABisProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                    CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (!m_tbit || !m_group || !m_mtype)
        throw TError(0, "A-bis Message decoding", kRequired);
    const int32_t start = bitPosition ? *bitPosition : 32;
    if (level) {
        level->setTitle(name().c_str());
        level->setColumn(2, "A-bis");
        int32_t hex = start;
        addAsHex(data, length, &hex, -1, level, LevelMessage::Hex, " ", 0);
    }
    int32_t position = start;
    setContext(*this, start, length);
    m_group->decode(data, length, &position, level, tree, nullptr);
    m_tbit->decode(data, length, &position, level, tree, nullptr);
    const int32_t type = m_mtype->decode(data, length, &position, level, tree, nullptr);
    if (engine::TMessage* m = getMessage(type)) {
        m->decode(data, length, &position, level, tree);
    } else {
        if (level) {
            level->addLine(LevelMessage::FullAndShort,
                           engine::format("A-bis : Unknown message type (%X Hex)", unsigned(type)));
            int32_t from = position;
            addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort, "Remainder:", 0);
            level->markLine(LevelMessage::FullAndShort);
        }
        position = length * 8;
    }
    if (bitPosition)
        *bitPosition = position;
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return type;
}

// ---------------------------------------------------------------------------------------
// A-bis operation and maintenance

ABisOMProtocol::ABisOMProtocol(const char* name, int32_t protocolId, const char* sourceFile,
                               engine::TDecodeContext* context)
    : TProtocol(cutName(name).c_str(), protocolId, "ABIS", sourceFile, context)
{
    setBitOrder(kMsbFirst);
}

ABisOMProtocol::~ABisOMProtocol() = default;

void ABisOMProtocol::AddComponent(std::unique_ptr<TComponent> component)
{
    TComponent* c = component.get();
    TProtocol::AddComponent(std::move(component));
    const char* n = nameOfComponent(c);
    if (isContainer(c)) {
        if (!std::strcmp(n, "MAIN"))
            m_main = c;
    } else if (isField(c)) {
        if (!std::strcmp(n, "Param"))
            m_param = c;
        else if (!std::strcmp(n, "LengthIndicator"))
            m_lengthIndicator = c;
    }
}

TComponent* ABisOMProtocol::headerComponent(const char* name)
{
    if (name) {
        if (!std::strcmp(name, "Param") && m_param)
            return m_param;
        if (!std::strcmp(name, "LengthIndicator") && m_lengthIndicator)
            return m_lengthIndicator;
    }
    return TProtocol::headerComponent(name);
}

int32_t ABisOMProtocol::decodeMessage(const uint8_t* data, int32_t length, LevelMessage* level,
                                      CTree* tree, int32_t* bitPosition, std::string* remark)
{
    clearRemark();
    if (!m_main)
        throw TError(0, "Decoder internal error", "Required component not present.");
    // Titled, so that the level's fields have a layer to write to and the front finds
    // the level by its title.
    if (level)
        level->setTitle(name().c_str());
    int32_t position = bitPosition ? *bitPosition : 32;
    setContext(*this, position, length);
    m_main->decode(data, length, &position, level, tree, nullptr);
    if (bitPosition)
        *bitPosition = position;
    emitOutputItems(tree);
    appendRemarkTo(remark);
    return 1;
}

} // namespace dss
