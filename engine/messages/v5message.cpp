#include "messages/v5message.h"

#include "protocol.h"
#include "tree.h"

namespace engine {

namespace {
constexpr const char* kWhere = "V5 Message decoding";
}

V5Message::V5Message(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "V5Message :: AddComponent")
{
    m_encodeWhere = "V5Message :: encode";
}

int32_t V5Message::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                          LevelMessage* level, CTree* tree)
{
    decodeElements(data, length, bitPosition, level, tree, "InfoElement", "LengthOfContext",
                   {kWhere, "V5 error: Wrong IE length",
                    "V5 error: Unexpected informational element"});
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
    encodeElements(buffer, size, &position, tree, lenc);
    return (position + 7) / 8;
}

} // namespace engine
