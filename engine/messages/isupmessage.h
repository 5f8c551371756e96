#pragma once

#include "messages/familymessage.h"

namespace engine {

// Q.763 layout: fixed part, pointers to the variable part, optional parameters.
class ISUPMessage : public FamilyMessage {
public:
    ISUPMessage(TProtocol* protocol, int type);

    void AddComponent(int part, int componentId) override;
    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;
};

} // namespace engine
