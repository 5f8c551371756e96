#include "messages/sccpmessage.h"

#include "protocol.h"

namespace engine {

SCCPMessage::SCCPMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "SCCPMessage :: AddComponent")
{
    m_encodeWhere = "SCCPMessage :: encode";
}

int32_t SCCPMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                            LevelMessage* level, CTree* tree)
{
    decodePointerLayout(data, length, bitPosition, level, tree, "SCCPMessage decoding",
                        "SCCP_param", "Mtype_SCCP", {"SCCP error: Wrong parameter length",
                         "SCCP error: Unexpected optional parameter",
                         "SCCP error: Wrong pointer"},
                        true);
    return 1;
}

int32_t SCCPMessage::encode(uint8_t* buffer, int32_t size, CTree* tree)
{
    static constexpr const char* kWhere = "SCCP Message encoding";
    header("SCCP_param", kWhere);
    header("Length", kWhere);
    header("Point", kWhere);
    TComponent* mtype = header("Mtype_SCCP", kWhere);
    header("CIC", kWhere);
    header("SP4", kWhere);
    int32_t position = 64;
    encodeValueOf(mtype, buffer, size, &position, uint32_t(type()));
    encodePointerLayout(buffer, size, &position, tree);
    return (position + 7) / 8;
}

} // namespace engine
