#include "messages/abismessage.h"

#include "protocol.h"

namespace engine {

A_BISMessage::A_BISMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "A_BISMessage :: AddComponent")
{
}

void A_BISMessage::AddComponent(int part, int componentId)
{
    TComponent* c = lookup(componentId);
    if (part >= Fixed && part <= Optional)
        m_fixed.AddElement(c);
    addComponent(componentId);
}

int32_t A_BISMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                             LevelMessage* level, CTree* tree)
{
    static constexpr const char* kWhere = "A_BIS Message decoding";
    TComponent* idc = header("InfoElem", kWhere);
    TComponent* lenc = header("Param_Length", kWhere);
    TDecodeContext* ctx = protocol()->context();
    ctx->remaining = 0;
    ctx->startBit = 0;
    ctx->depth = 0;
    decodeAbisElements(data, length, bitPosition, level, tree, idc, lenc,
                       "A_BIS error: Unexpected informational element");
    return 1;
}

int32_t A_BISMessage::encode(uint8_t*, int32_t, CTree*) { return 0; }

} // namespace engine
