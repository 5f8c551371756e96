#pragma once

#include "messages/familymessage.h"

namespace engine {

// Q.931 layout: information elements with identifier and length.
class DSSMessage : public FamilyMessage {
public:
    DSSMessage(TProtocol* protocol, int type);

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;
};

} // namespace engine
