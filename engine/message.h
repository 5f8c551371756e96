#pragma once

#include "base.h"
#include "carray.h"

#include <cstdint>

namespace engine {

class CTree;
class LevelMessage;
class TComponent;
class TProtocol;

// Base of a message description: a protocol, a message type and up to 200 components
// that belong to the protocol.
class TMessage : public TBase {
public:
    static constexpr int kMaxComponents = 200;

    TMessage(TProtocol* protocol, int type);
    ~TMessage() override;

    virtual int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree) = 0;
    // Octets written.
    virtual int32_t encode(uint8_t* buffer, int32_t size, CTree* tree) = 0;

    // Appends the protocol's component of that id.
    void addComponent(int id);

    TProtocol* protocol() const { return m_protocol; }
    int type() const { return m_type; }
    const CArray<TComponent>& components() const { return m_components; }

private:
    TProtocol* m_protocol;
    int m_type;
    CArray<TComponent> m_components{kMaxComponents};
};

} // namespace engine
