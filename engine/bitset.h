#pragma once

#include "container.h"

namespace engine {

// Tagged alternatives in any order until the unit's data is used up.
class TSet : public TConstructed {
public:
    TSet(TProtocol* protocol, int id, int tagComponentId, std::string text);
    ~TSet() override;

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree, const TAttribute* attributes) override;
    int32_t encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                   int32_t index) override;

    int tagComponentId() const { return m_tagId; }

private:
    int m_tagId;
};

} // namespace engine
