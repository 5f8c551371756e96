#pragma once

#include "component.h"

namespace enginetest {

// A concrete component of a chosen class that decodes nothing.
class TestComponent : public engine::TComponent {
public:
    TestComponent(engine::TProtocol* protocol, int cls, int id, int kindValue = 0)
        : TComponent(protocol, cls, id), m_kind(kindValue)
    {
    }
    int32_t decode(const uint8_t*, int32_t, int32_t*, engine::LevelMessage*, engine::CTree*,
                   const engine::TAttribute*) override
    {
        return 0;
    }
    int kind() const override { return m_kind; }

private:
    int m_kind;
};

} // namespace enginetest
