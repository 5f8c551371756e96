#pragma once

#include "messages/familymessage.h"

namespace engine {

// V5 layer 3 layout: information elements with identifier and length. A description
// cannot give a PARAMETER the ID 0, so the element with identifier 0 is declared under
// kZeroElementId, a single-octet identifier that is never looked up as a parameter.
class V5Message : public FamilyMessage {
public:
    static constexpr int32_t kZeroElementId = 0x80;

    V5Message(TProtocol* protocol, int type);

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) override;

private:
    TComponent* element(int32_t id) const;
};

} // namespace engine
