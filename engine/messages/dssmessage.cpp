#include "messages/dssmessage.h"

#include "format.h"
#include "listing.h"
#include "messages/familymessage.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>

namespace engine {

namespace {
constexpr const char* kWhere = "DSS Message decoding";

// An element of codeset n != 0: identifier, length and contents, unmarked and without
// a tree entry, under the labels of the codeset-0 element lines. Returns the position
// after it.
int32_t shiftedElement(TProtocol& p, const uint8_t* data, int32_t length, int32_t position,
                       uint32_t codeset, LevelMessage* level)
{
    const int64_t end = int64_t(length) * 8;
    const uint32_t id = p.readBits(data, length, position, 8);
    if (level) {
        level->addLine(LevelMessage::Full,
                       format("Codeset %u information element", unsigned(codeset)));
        level->addLine(LevelMessage::Full,
                       format("     Information element........... %u", unsigned(id)));
    }
    if (id & 0x80)
        return position + 8;
    if (int64_t(position) + 16 > end) {
        markedError(level, "Error: Message too short");
        return int32_t(end);
    }
    const uint32_t n = p.readBits(data, length, position + 8, 8);
    if (level)
        level->addLine(LevelMessage::Full, format("     Length........................ %u", unsigned(n)));
    int32_t from = position + 16;
    p.addAsHex(data, length, &from, int32_t(n), level, LevelMessage::Full, "Contents:", 0);
    return int32_t(std::min<int64_t>(int64_t(position) + 16 + 8 * int64_t(n), end));
}

} // namespace

DSSMessage::DSSMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "DSSMessage :: AddComponent")
{
    m_encodeWhere = "DSSMessage :: encode";
}

int32_t DSSMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree)
{
    // The element walk of FamilyMessage::decodeElements, with codesets: after a locking
    // shift to n != 0, up to the next locking shift, and for the one element after a
    // non-locking shift to n != 0, elements belong to codeset n and are only listed.
    TComponent* idc = header("INFO_ELEM", kWhere);
    TComponent* lenc = header("Param_Length", kWhere);
    TProtocol* p = protocol();
    TDecodeContext* ctx = p->context();
    ctx->remaining = 0;
    ctx->startBit = 0;
    ctx->depth = 0;
    const int64_t end = int64_t(length) * 8;
    uint32_t locked = 0;
    int32_t once = -1;
    int32_t& position = *bitPosition;
    while (position < end) {
        const int32_t before = position;
        // An identifier cut by the end goes the field's way, which reports it.
        const bool whole = int64_t(position) + 8 <= end;
        const uint32_t peek = whole ? p->readBits(data, length, position, 8) : 0;
        const uint32_t codeset = once >= 0 ? uint32_t(once) : locked;
        once = -1;
        const bool shift = whole && (peek & 0xF0) == 0x90;
        if (whole && codeset != 0 && !shift) {
            position = shiftedElement(*p, data, length, position, codeset, level);
        } else {
            const auto id = uint32_t(idc->decode(data, length, &position, level, tree, nullptr));
            if (shift) {
                if (id & 0x08)
                    once = int32_t(id & 7);
                else
                    locked = id & 7;
            } else if (!(id & 0x80)) {
                const int32_t n = lenc->decode(data, length, &position, level, tree, nullptr);
                const int32_t after = position;
                TComponent* c = find(m_fixed, int32_t(id));
                if (!c)
                    c = find(m_optional, int32_t(id));
                if (!c)
                    c = find(m_variable, int32_t(id));
                if (after <= before) {
                    markedError(level, "Error: Message too short");
                    break;
                }
                if (c)
                    decodeElement(c, data, length, &position, level, tree, after, n,
                                  "DSS1 error: Wrong IE length");
                else
                    unknownElement(data, length, &position, level, after, n,
                                   "DSS error: Unexpected informational element");
            }
        }
        if (position <= before) {
            markedError(level, "Error: Message too short");
            break;
        }
    }
    return 1;
}

int32_t DSSMessage::encode(uint8_t* buffer, int32_t size, CTree* tree)
{
    header("INFO_ELEM", kWhere);
    TComponent* lenc = header("Param_Length", kWhere);
    TComponent* pd = header("PD", kWhere);
    TComponent* crv = header("CallReferenceValue", kWhere);
    TComponent* mtype = header("MType", kWhere);
    int32_t position = 32;
    encodeValueOf(pd, buffer, size, &position, 8);
    encodeEntry(crv, buffer, size, &position, tree, tree ? tree->GetTreeIdById(crv->id()) : -1);
    encodeValueOf(mtype, buffer, size, &position, uint32_t(type()));
    encodeElements(buffer, size, &position, tree, lenc);
    return (position + 7) / 8;
}

} // namespace engine
