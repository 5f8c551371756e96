#pragma once

#include "messages/familymessage.h"

namespace engine {

// V5 layer 3 layout: information elements with identifier and length.
class V5Message : public FamilyMessage {
public:
    V5Message(TProtocol* protocol, int type);

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;
};

} // namespace engine
