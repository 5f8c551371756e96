#pragma once

#include "component.h"
#include "message.h"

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

// A message that decodes and encodes nothing and counts its destruction.
class TestMessage : public engine::TMessage {
public:
    TestMessage(engine::TProtocol* protocol, int type, int* destroyed = nullptr)
        : TMessage(protocol, type), m_destroyed(destroyed)
    {
    }
    ~TestMessage() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    int32_t decode(const uint8_t*, int32_t, int32_t*, engine::LevelMessage*,
                   engine::CTree*) override
    {
        return 1;
    }
    int32_t encode(uint8_t*, int32_t, engine::CTree*) override { return 0; }

private:
    int* m_destroyed;
};

} // namespace enginetest
