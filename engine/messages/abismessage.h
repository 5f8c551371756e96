#pragma once

#include "messages/familymessage.h"

namespace engine {

// A-bis layer 3 layout: elements with identifier, fixed ones without length.
class A_BISMessage : public FamilyMessage {
public:
    A_BISMessage(TProtocol* protocol, int type);

    void AddComponent(int part, int componentId) override;
    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;
};

} // namespace engine
