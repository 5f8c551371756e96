#include "messages/dssmessage.h"

#include "protocol.h"
#include "tree.h"

namespace engine {

namespace {
constexpr const char* kWhere = "DSS Message decoding";
}

DSSMessage::DSSMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "DSSMessage :: AddComponent")
{
    m_encodeWhere = "DSSMessage :: encode";
}

int32_t DSSMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree)
{
    decodeElements(data, length, bitPosition, level, tree, "INFO_ELEM", "Param_Length",
                   {kWhere, "DSS1 error: Wrong IE length",
                    "DSS error: Unexpected informational element"});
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
