#include "messages/isupmessage.h"

#include "listing.h"
#include "protocol.h"
#include "tree.h"

namespace engine {

ISUPMessage::ISUPMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "ISUP Message :: AddComponent")
{
    m_encodeWhere = "ISUPMessage :: encode";
}

void ISUPMessage::AddComponent(int part, int componentId)
{
    FamilyMessage::AddComponent(part, componentId);
    addComponent(componentId);
}

int32_t ISUPMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                            LevelMessage* level, CTree* tree)
{
    decodePointerLayout(data, length, bitPosition, level, tree, "ISUP Message decoding", "Param",
                        "MType", {"ISUP error: Wrong parameter length",
                         "ISUP error: Unexpected optional parameter",
                         "ISUP error: Wrong pointer"},
                        false);
    if (*bitPosition < length * 8) {
        markedError(level, "ISUP error: Message too long");
        int32_t from = *bitPosition;
        protocol()->addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort,
                             "Remainder:", 1);
    }
    return 1;
}

int32_t ISUPMessage::encode(uint8_t* buffer, int32_t size, CTree* tree)
{
    static constexpr const char* kWhere = "ISUP Message encoding";
    header("Param", kWhere);
    header("Length", kWhere);
    header("Point", kWhere);
    TComponent* cic = header("CIC", kWhere);
    TComponent* mtype = header("MType", kWhere);
    TComponent* sp4 = header("SP4", kWhere);
    int32_t position = 64;
    const int32_t cicValue = tree ? tree->GetValueOfComponentById(cic->id()) : -1;
    encodeValueOf(cic, buffer, size, &position, uint32_t(cicValue));
    encodeValueOf(sp4, buffer, size, &position, 0);
    encodeValueOf(mtype, buffer, size, &position, uint32_t(type()));
    encodePointerLayout(buffer, size, &position, tree);
    return (position + 7) / 8;
}

} // namespace engine
