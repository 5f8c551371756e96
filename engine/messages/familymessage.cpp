#include "messages/familymessage.h"

#include "container.h"
#include "error.h"
#include "field.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>
#include <array>

namespace engine {

void markedError(LevelMessage* level, const char* text)
{
    if (!level)
        return;
    level->addLine(LevelMessage::FullAndShort, text);
    level->markLine(LevelMessage::FullAndShort);
}

FamilyMessage::FamilyMessage(TProtocol* protocol, int type, const char* addWhere)
    : TMessage(protocol, type), m_addWhere(addWhere)
{
}

FamilyMessage::~FamilyMessage() = default;

TComponent* FamilyMessage::lookup(int componentId) const
{
    TComponent* c = protocol()->getComponent(componentId);
    if (!c)
        throw TError(0, m_addWhere,
                     format("Component %d not found. DB line %d", componentId, CurrentDBLine()));
    return c;
}

void FamilyMessage::AddComponent(int part, int componentId)
{
    TComponent* c = lookup(componentId);
    switch (part) {
    case Fixed: m_fixed.AddElement(c); break;
    case Variable: m_variable.AddElement(c); break;
    case Optional: m_optional.AddElement(c); break;
    default: break;
    }
}

TComponent* FamilyMessage::header(const char* name, const char* where) const
{
    for (const CachedHeader& h : m_headers)
        if (h.name == name)
            return h.component;
    TComponent* c = protocol()->headerComponent(name);
    if (!c)
        throw TError(0, where, "Required component not present");
    for (CachedHeader& h : m_headers) {
        if (!h.name) {
            h = {name, c};
            break;
        }
    }
    return c;
}

TComponent* FamilyMessage::find(const CArray<TComponent>& list, int32_t id)
{
    for (int i = 0; i < list.count(); ++i)
        if (list[i]->id() == id)
            return list[i];
    return nullptr;
}

void FamilyMessage::decodeElement(TComponent* component, const uint8_t* data, int32_t length,
                                  int32_t* position, LevelMessage* level, CTree* tree,
                                  int32_t after, int32_t n, const char* wrongLength) const
{
    TProtocol* p = protocol();
    TDecodeContext* ctx = p->context();
    ctx->remaining = n;
    ctx->startBit = after;
    *position = after;
    component->decode(data, length, position, level, tree, nullptr);
    const int64_t declaredEnd = int64_t(after) + 8 * int64_t(n);
    const int64_t dataEnd = int64_t(length) * 8;
    if (*position < declaredEnd) {
        markedError(level, wrongLength);
        // The unused octets, from the first whole octet after the element's end.
        int32_t from = int32_t((int64_t(*position) + 7) / 8 * 8);
        const int64_t upTo = std::min(declaredEnd, dataEnd);
        const int32_t count = int32_t(std::max<int64_t>(0, upTo - from) / 8);
        p->addAsHex(data, length, &from, count, level, LevelMessage::FullAndShort, "Remainder:", 1);
    } else if (*position > declaredEnd) {
        markedError(level, wrongLength);
    }
    *position = int32_t(std::min(declaredEnd, dataEnd));
}

void FamilyMessage::unknownElement(const uint8_t* data, int32_t length, int32_t* position,
                                   LevelMessage* level, int32_t after, int32_t n,
                                   const char* text) const
{
    markedError(level, text);
    int32_t from = after;
    protocol()->addAsHex(data, length, &from, n, level, LevelMessage::Full, "Contents:", 1);
    *position = int32_t(std::min(int64_t(after) + 8 * int64_t(n), int64_t(length) * 8));
}

void FamilyMessage::room(int64_t position, int64_t bits, int32_t size) const
{
    if (position < 0 || position + bits > int64_t(size) * 8)
        throw TError(0, m_encodeWhere, "Encoding:Out of stream space");
}

void FamilyMessage::writeOctet(uint8_t* buffer, int32_t size, int32_t* position,
                               uint32_t value) const
{
    room(*position, 8, size);
    protocol()->writeBits(buffer, size, *position, 8, value & 0xFF);
    *position += 8;
}

void FamilyMessage::patchOctet(uint8_t* buffer, int32_t size, int32_t position,
                               uint32_t value) const
{
    room(position, 8, size);
    protocol()->writeBits(buffer, size, position, 8, value & 0xFF);
}

void FamilyMessage::encodeValueOf(TComponent* component, uint8_t* buffer, int32_t size,
                                  int32_t* position, uint32_t value) const
{
    if (auto* f = dynamic_cast<Field*>(component))
        room(*position, f->width(), size);
    try {
        component->encodeValue(buffer, size, position, value);
    } catch (const TError& e) {
        if (std::string_view(e.what()) == "Encoding:Out of stream space")
            throw TError(0, m_encodeWhere, "Encoding:Out of stream space");
        throw;
    }
    room(*position, 0, size);
}

void FamilyMessage::encodeEntry(TComponent* component, uint8_t* buffer, int32_t size,
                                int32_t* position, CTree* tree, int32_t index) const
{
    if (auto* f = dynamic_cast<Field*>(component))
        room(*position, f->width(), size);
    try {
        component->encode(buffer, size, position, tree, index);
    } catch (const TError& e) {
        if (std::string_view(e.what()) == "Encoding:Out of stream space")
            throw TError(0, m_encodeWhere, "Encoding:Out of stream space");
        throw;
    }
    room(*position, 0, size);
}

} // namespace engine

namespace engine {

namespace {

// Ends a loop that made no progress, with its marked line.
bool stalled(int32_t before, int32_t position, LevelMessage* level)
{
    if (position > before)
        return false;
    markedError(level, "Error: Message too short");
    return true;
}

} // namespace

void FamilyMessage::decodeElements(const uint8_t* data, int32_t length, int32_t* position,
                                   LevelMessage* level, CTree* tree, const char* idName,
                                   const char* lengthName, const Texts& texts)
{
    TComponent* idc = header(idName, texts.decodeWhere);
    TComponent* lenc = header(lengthName, texts.decodeWhere);
    TDecodeContext* ctx = protocol()->context();
    ctx->remaining = 0;
    ctx->startBit = 0;
    ctx->depth = 0;
    const int64_t end = int64_t(length) * 8;
    while (*position < end) {
        const int32_t before = *position;
        const uint32_t id = uint32_t(idc->decode(data, length, position, level, tree, nullptr));
        if (!(id & 0x80)) {
            const int32_t n = lenc->decode(data, length, position, level, tree, nullptr);
            const int32_t after = *position;
            TComponent* c = find(m_fixed, int32_t(id));
            if (!c)
                c = find(m_optional, int32_t(id));
            if (!c)
                c = find(m_variable, int32_t(id));
            if (stalled(before, after, level))
                break;
            if (c)
                decodeElement(c, data, length, position, level, tree, after, n, texts.wrongLength);
            else
                unknownElement(data, length, position, level, after, n, texts.unexpected);
        }
        if (stalled(before, *position, level))
            break;
    }
}

void FamilyMessage::encodeElements(uint8_t* buffer, int32_t size, int32_t* position, CTree* tree,
                                   TComponent* lengthComponent)
{
    auto one = [&](TComponent* c) {
        const uint32_t id = uint32_t(c->id()) & 0xFF;
        encodeValueOf(lengthComponent, buffer, size, position, id);
        if (id & 0x80)
            return;
        const int32_t lengthAt = *position;
        writeOctet(buffer, size, position, 0);
        const int32_t contents = *position;
        encodeEntry(c, buffer, size, position, tree, tree ? tree->GetTreeIdById(c->id()) : -1);
        patchOctet(buffer, size, lengthAt, uint32_t((*position - contents + 7) / 8));
    };
    for (int i = 0; i < m_fixed.count(); ++i)
        one(m_fixed[i]);
    for (int i = 0; i < m_optional.count(); ++i)
        if (tree && tree->GetTreeIdById(m_optional[i]->id()) >= 0)
            one(m_optional[i]);
}

bool FamilyMessage::decodeAbisElements(const uint8_t* data, int32_t length, int32_t* position,
                                       LevelMessage* level, CTree* tree, TComponent* idc,
                                       TComponent* lenc, const char* unexpected)
{
    TProtocol* p = protocol();
    const int64_t end = int64_t(length) * 8;
    while (*position < end) {
        const int32_t before = *position;
        const int32_t id = idc->decode(data, length, position, level, tree, nullptr);
        TComponent* c = find(m_fixed, id);
        if (!c) {
            markedError(level, unexpected);
            int32_t from = *position;
            p->addAsHex(data, length, &from, -1, level, LevelMessage::Full, "Contents:", 1);
            *position = int32_t(end);
            return false;
        }
        auto* container = dynamic_cast<TContainer*>(c);
        if (container && container->fixedFlag()) {
            c->decode(data, length, position, level, tree, nullptr);
        } else {
            int32_t n;
            if (id == 11) {
                if (int64_t(*position) + 16 > end) {
                    markedError(level, "Error: Message too short");
                    *position = int32_t(end);
                    break;
                }
                n = int32_t(p->readBits(data, length, *position, 16)) + 2;
            } else {
                n = lenc->decode(data, length, position, level, tree, nullptr);
            }
            decodeElement(c, data, length, position, level, tree, *position, n,
                          "A_BIS error: Wrong IE length");
        }
        if (stalled(before, *position, level))
            break;
    }
    return true;
}

void FamilyMessage::decodePointerLayout(const uint8_t* data, int32_t length, int32_t* position,
                                        LevelMessage* level, CTree* tree, const char* where,
                                        const char* nameName, const char* mtypeName,
                                        const PointerTexts& texts, bool userData)
{
    const char* wrongLength = texts.wrongLength;
    const char* unexpected = texts.unexpected;
    // The bit a pointer read at pointerAt names.
    auto named = [](int32_t pointerAt, int32_t value) {
        return int64_t(pointerAt) + 8 * int64_t(value);
    };
    auto checkPointer = [&](int64_t target, int32_t at) {
        if (target != at)
            markedError(level, texts.wrongPointer);
    };
    TComponent* namec = header(nameName, where);
    TComponent* lenc = header("Length", where);
    TComponent* point = header("Point", where);
    header(mtypeName, where);
    header("CIC", where);
    header("SP4", where);
    TProtocol* p = protocol();
    TDecodeContext* ctx = p->context();
    ctx->remaining = 0;
    ctx->startBit = 0;
    for (int i = 0; i < m_fixed.count(); ++i)
        m_fixed[i]->decode(data, length, position, level, tree, nullptr);
    const bool hasOptional = m_optional.count() > 0;
    int32_t optionalPointer = 0;
    int64_t optionalAt = 0;
    if (m_variable.count() > 0) {
        // A list holds at most kMaxListEntries components.
        std::array<int64_t, kMaxListEntries> targets{};
        for (int i = 0; i < m_variable.count(); ++i) {
            const int32_t at = *position;
            targets[std::size_t(i)] =
                named(at, point->decode(data, length, position, level, tree, nullptr));
        }
        if (hasOptional) {
            const int32_t at = *position;
            optionalPointer = point->decode(data, length, position, level, tree, nullptr);
            optionalAt = named(at, optionalPointer);
        }
        for (int i = 0; i < m_variable.count(); ++i) {
            TComponent* c = m_variable[i];
            checkPointer(targets[std::size_t(i)], *position);
            const int32_t n = lenc->decode(data, length, position, level, tree, nullptr);
            if (userData && c->id() == 15)
                p->setUserDataPosition(*position);
            decodeElement(c, data, length, position, level, tree, *position, n, wrongLength);
        }
    } else if (hasOptional) {
        const int32_t at = *position;
        optionalPointer = point->decode(data, length, position, level, tree, nullptr);
        optionalAt = named(at, optionalPointer);
    }
    const int64_t end = int64_t(length) * 8;
    if (hasOptional && optionalPointer != 0) {
        checkPointer(optionalAt, *position);
        while (*position < end) {
            const int32_t before = *position;
            const int32_t name = namec->decode(data, length, position, level, tree, nullptr);
            if (name == 0 || *position <= before)
                break;
            const int32_t n = lenc->decode(data, length, position, level, tree, nullptr);
            const int32_t after = *position;
            if (userData && name == 15)
                p->setUserDataPosition(after);
            if (TComponent* c = find(m_optional, name))
                decodeElement(c, data, length, position, level, tree, after, n, wrongLength);
            else
                unknownElement(data, length, position, level, after, n, unexpected);
            if (stalled(before, *position, level))
                break;
        }
    }
}

void FamilyMessage::encodePointerLayout(uint8_t* buffer, int32_t size, int32_t* position,
                                        CTree* tree)
{
    for (int i = 0; i < m_fixed.count(); ++i)
        encodeEntry(m_fixed[i], buffer, size, position, tree,
                    tree ? tree->GetTreeIdById(m_fixed[i]->id()) : -1);
    const bool hasOptional = m_optional.count() > 0;
    const int nvar = m_variable.count();
    if (nvar == 0 && !hasOptional)
        return;
    const int32_t pointers = *position;
    for (int i = 0; i < nvar + (hasOptional ? 1 : 0); ++i)
        writeOctet(buffer, size, position, 0);
    for (int i = 0; i < nvar; ++i) {
        TComponent* c = m_variable[i];
        const int32_t pointerAt = pointers + 8 * i;
        patchOctet(buffer, size, pointerAt, uint32_t((*position - pointerAt) / 8));
        const int32_t lengthAt = *position;
        writeOctet(buffer, size, position, 0);
        const int32_t contents = *position;
        encodeEntry(c, buffer, size, position, tree, tree ? tree->GetTreeIdById(c->id()) : -1);
        patchOctet(buffer, size, lengthAt, uint32_t((*position - contents + 7) / 8));
    }
    if (!hasOptional)
        return;
    const int32_t optionalPointerAt = pointers + 8 * nvar;
    bool any = false;
    for (int i = 0; i < m_optional.count(); ++i) {
        TComponent* c = m_optional[i];
        const int index = tree ? tree->GetTreeIdById(c->id()) : -1;
        if (index < 0)
            continue;
        if (!any)
            patchOctet(buffer, size, optionalPointerAt,
                       uint32_t((*position - optionalPointerAt) / 8));
        any = true;
        writeOctet(buffer, size, position, uint32_t(c->id()));
        const int32_t lengthAt = *position;
        writeOctet(buffer, size, position, 0);
        const int32_t contents = *position;
        encodeEntry(c, buffer, size, position, tree, index);
        patchOctet(buffer, size, lengthAt, uint32_t((*position - contents + 7) / 8));
    }
    if (any)
        writeOctet(buffer, size, position, 0);
}

} // namespace engine
