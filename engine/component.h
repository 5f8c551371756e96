#pragma once

#include "base.h"

#include <cstdint>

namespace engine {

class CTree;
class LevelMessage;
class TAttribute;
class TProtocol;

// Base of every decodable piece of a protocol description.
class TComponent : public TBase {
public:
    // Class numbers shown by the grammar and in the duplicate-component message.
    enum Class { FieldClass = 0, ContainerClass, ChoiceClass, PrimitiveClass, ConstructorClass,
                 SequenceClass, SetClass };

    TComponent(TProtocol* protocol, int cls, int id);
    ~TComponent() override;

    int id() const { return m_id; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    TProtocol* protocol() const { return m_protocol; }
    int componentClass() const { return m_class; }

    virtual int32_t encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                           int32_t index);
    virtual int32_t encodeValue(uint8_t* buffer, int32_t size, int32_t* bitPosition,
                                uint32_t value);
    virtual int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree, const TAttribute* attributes) = 0;
    // 0 for the bit components, 1 for the ASN.1 components.
    virtual int kind() const = 0;

private:
    int m_id;
    int m_tag = -1;
    TProtocol* m_protocol;
    int m_class;
};

} // namespace engine
