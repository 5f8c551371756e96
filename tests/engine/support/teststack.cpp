#include "teststack.h"

#include "error.h"
#include "format.h"
#include "message.h"

#include <cstring>

namespace enginetest {

engine::TProtocol* TestStack::CreateProtocol(int id, const char* name, int32_t protocolId,
                                             const char* sourceFile)
{
    KillProtocol(id);
    auto p = std::make_unique<engine::TProtocol>(name, protocolId, "TEST", sourceFile, &context());
    engine::TProtocol* raw = p.get();
    m_protocols[id] = std::move(p);
    return raw;
}

void TestStack::KillProtocol(int id) { m_protocols.erase(id); }

engine::TProtocol& TestStack::existing(int id, const char* where) const
{
    auto it = m_protocols.find(id);
    if (it == m_protocols.end())
        throw engine::TError(0, where, engine::format("No protocol with id %d", id));
    return *it->second;
}

void TestStack::AddComponent(int id, std::unique_ptr<engine::TComponent> component)
{
    existing(id, "TestStack::AddComponent").AddComponent(std::move(component));
}

void TestStack::AddMessage(int id, std::unique_ptr<engine::TMessage> message)
{
    existing(id, "TestStack::AddMessage").AddMessage(std::move(message));
}

bool TestStack::IsProtocolLoaded(const char* fileName) const
{
    if (!fileName)
        return false;
    for (const auto& [id, p] : m_protocols) {
        if (p->sourceFile() && std::strcmp(p->sourceFile(), fileName) == 0)
            return true;
    }
    return false;
}

engine::TProtocol* TestStack::protocol(int id) const
{
    auto it = m_protocols.find(id);
    return it == m_protocols.end() ? nullptr : it->second.get();
}

} // namespace enginetest
