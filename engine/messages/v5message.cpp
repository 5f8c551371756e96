#include "messages/v5message.h"

#include "protocol.h"
#include "tree.h"

namespace engine {

namespace {
constexpr const char* kWhere = "V5 Message decoding";
constexpr const char* kWrongLength = "V5 error: Wrong IE length";
constexpr const char* kUnexpected = "V5 error: Unexpected informational element";
}

V5Message::V5Message(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "V5Message :: AddComponent")
{
    m_encodeWhere = "V5Message :: encode";
}

TComponent* V5Message::element(int32_t id) const
{
    const int32_t key = id == 0 ? kZeroElementId : id;
    TComponent* c = find(m_fixed, key);
    if (!c)
        c = find(m_optional, key);
    if (!c)
        c = find(m_variable, key);
    return c;
}

int32_t V5Message::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                          LevelMessage* level, CTree* tree)
{
    TComponent* idc = header("InfoElement", kWhere);
    TComponent* lenc = header("LengthOfContext", kWhere);
    TDecodeContext* ctx = protocol()->context();
    ctx->remaining = 0;
    ctx->startBit = 0;
    ctx->depth = 0;
    const int64_t end = int64_t(length) * 8;
    while (*bitPosition < end) {
        const int32_t before = *bitPosition;
        const uint32_t id = uint32_t(idc->decode(data, length, bitPosition, level, tree, nullptr));
        if (!(id & 0x80)) {
            const int32_t n = lenc->decode(data, length, bitPosition, level, tree, nullptr);
            const int32_t after = *bitPosition;
            if (after <= before) {
                markedError(level, "Error: Message too short");
                break;
            }
            if (TComponent* c = element(int32_t(id)))
                decodeElement(c, data, length, bitPosition, level, tree, after, n, kWrongLength);
            else
                unknownElement(data, length, bitPosition, level, after, n, kUnexpected);
        }
        if (*bitPosition <= before) {
            markedError(level, "Error: Message too short");
            break;
        }
    }
    return 1;
}

int32_t V5Message::encode(uint8_t* buffer, int32_t size, CTree* tree)
{
    header("InfoElement", kWhere);
    TComponent* lenc = header("LengthOfContext", kWhere);
    TComponent* head = header("HEADER", kWhere);
    TComponent* mtype = header("MType", kWhere);
    int32_t position = 32;
    encodeEntry(head, buffer, size, &position, tree, tree ? tree->GetTreeIdById(head->id()) : -1);
    encodeValueOf(mtype, buffer, size, &position, uint32_t(type()));
    auto one = [&](TComponent* c) {
        const uint32_t declared = uint32_t(c->id()) & 0xFF;
        const uint32_t id = declared == uint32_t(kZeroElementId) ? 0 : declared;
        encodeValueOf(lenc, buffer, size, &position, id);
        if (id & 0x80)
            return;
        const int32_t lengthAt = position;
        writeOctet(buffer, size, &position, 0);
        const int32_t contents = position;
        encodeEntry(c, buffer, size, &position, tree, tree ? tree->GetTreeIdById(c->id()) : -1);
        patchOctet(buffer, size, lengthAt, uint32_t((position - contents + 7) / 8));
    };
    for (int i = 0; i < m_fixed.count(); ++i)
        one(m_fixed[i]);
    for (int i = 0; i < m_optional.count(); ++i)
        if (tree && tree->GetTreeIdById(m_optional[i]->id()) >= 0)
            one(m_optional[i]);
    return (position + 7) / 8;
}

} // namespace engine
