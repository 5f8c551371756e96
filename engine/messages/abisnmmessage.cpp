#include "messages/abisnmmessage.h"

#include "protocol.h"

namespace engine {

A_BIS_NMMessage::A_BIS_NMMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "A_BIS_NMMessage :: AddComponent")
{
}

void A_BIS_NMMessage::AddComponent(int part, int componentId)
{
    TComponent* c = lookup(componentId);
    if (part >= Fixed && part <= Optional)
        m_fixed.AddElement(c);
    addComponent(componentId);
}

int32_t A_BIS_NMMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                                LevelMessage* level, CTree* tree)
{
    static constexpr const char* kWhere = "A_BIS_NM Message decoding";
    TComponent* idc = header("Param", kWhere);
    TComponent* lenc = header("LengthIndicator", kWhere);
    TDecodeContext* ctx = protocol()->context();
    ctx->remaining = 0;
    ctx->startBit = 0;
    ctx->depth = 0;
    for (int i = 0; i < m_fixed.count(); ++i)
        m_fixed[i]->decode(data, length, bitPosition, level, tree, nullptr);
    decodeAbisElements(data, length, bitPosition, level, tree, idc, lenc,
                       "A_BIS_NM error: Unexpected informational element");
    return 1;
}

int32_t A_BIS_NMMessage::encode(uint8_t*, int32_t, CTree*) { return 0; }

} // namespace engine
