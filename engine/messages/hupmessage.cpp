#include "messages/hupmessage.h"

#include "listing.h"
#include "protocol.h"

namespace engine {

HUPMessage::HUPMessage(TProtocol* protocol, int type)
    : FamilyMessage(protocol, type, "HUPMessage :: AddComponent")
{
}

void HUPMessage::AddComponent(int part, int componentId)
{
    TComponent* c = lookup(componentId);
    if (part >= Fixed && part <= Optional)
        m_fixed.AddElement(c);
}

int32_t HUPMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree)
{
    TDecodeContext* ctx = protocol()->context();
    ctx->remaining = length - *bitPosition / 8;
    ctx->startBit = *bitPosition;
    ctx->depth = 0;
    for (int i = 0; i < m_fixed.count(); ++i)
        m_fixed[i]->decode(data, length, bitPosition, level, tree, nullptr);
    const int64_t end = int64_t(length) * 8;
    if (*bitPosition < end) {
        markedError(level, "Error: Incorrect message length");
        int32_t from = *bitPosition;
        protocol()->addAsHex(data, length, &from, -1, level, LevelMessage::FullAndShort,
                             "Remainder:", 1);
    } else if (*bitPosition > end) {
        markedError(level, "Error: Incorrect message length");
    }
    return 1;
}

int32_t HUPMessage::encode(uint8_t*, int32_t, CTree*) { return 0; }

} // namespace engine
