#pragma once

#include "messages/familymessage.h"

namespace engine {

// A-bis O&M layout: the listed components, then A-bis elements.
class A_BIS_NMMessage : public FamilyMessage {
public:
    A_BIS_NMMessage(TProtocol* protocol, int type);

    void AddComponent(int part, int componentId) override;
    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;
};

} // namespace engine
