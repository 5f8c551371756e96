#pragma once

#include "messages/familymessage.h"

namespace engine {

// Q.713 layout: as ISUP; parameter name 15 marks the user data.
class SCCPMessage : public FamilyMessage {
public:
    SCCPMessage(TProtocol* protocol, int type);

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;
};

} // namespace engine
