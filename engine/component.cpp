#include "component.h"

#include "error.h"

namespace engine {

TComponent::TComponent(TProtocol* protocol, int cls, int id)
    : m_id(id), m_protocol(protocol), m_class(cls)
{
    if (!protocol)
        throw TError(0, "Component constructor", "Invalid arguments");
}

TComponent::~TComponent() = default;

int32_t TComponent::encode(uint8_t*, int32_t, int32_t*, CTree*, int32_t) { return 0; }

int32_t TComponent::encodeValue(uint8_t*, int32_t, int32_t*, uint32_t) { return 0; }

} // namespace engine
