#include "message.h"

#include "error.h"
#include "protocol.h"

namespace engine {

TMessage::TMessage(TProtocol* protocol, int type) : m_protocol(protocol), m_type(type)
{
    if (!protocol)
        throw TError(0, "TMessage constructor", "Invalid arguments: protocol = NULL");
}

TMessage::~TMessage() = default;

void TMessage::addComponent(int id) { m_components.AddElement(m_protocol->getComponent(id)); }

} // namespace engine
