#include "stack.h"

#include "component.h"
#include "message.h"

namespace engine {

TProtocolStack::~TProtocolStack() = default;

int32_t TProtocolStack::Decode(const uint8_t*, int32_t, LevelMessage*, CTree**, std::string*,
                               TLayerNode**)
{
    return 0;
}

void TProtocolStack::KillProtocol(int) {}

TProtocol* TProtocolStack::CreateProtocol(int, const char*, int32_t, const char*)
{
    return nullptr;
}

void TProtocolStack::AddComponent(int, std::unique_ptr<TComponent>) {}

void TProtocolStack::AddMessage(int, std::unique_ptr<TMessage>) {}

void TProtocolStack::DuplicateComponent(int, int, int, const TBerItem*) {}

bool TProtocolStack::IsProtocolLoaded(const char*) const { return false; }

TProtocol* TProtocolStack::protocolForKind(int) { return nullptr; }

void TProtocolStack::AddRemark(const char* text)
{
    if (!text)
        return;
    m_remark += '\n';
    m_remark += text;
}

} // namespace engine
