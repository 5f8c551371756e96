#pragma once

#include "protocol.h"
#include "stack.h"

#include <map>
#include <memory>

namespace enginetest {

// A protocol stack over plain TProtocol objects, keyed by the family's protocol id.
class TestStack : public engine::TProtocolStack {
public:
    engine::TProtocol* CreateProtocol(int id, const char* name, int32_t protocolId,
                                      const char* sourceFile) override;
    void KillProtocol(int id) override;
    void AddComponent(int id, std::unique_ptr<engine::TComponent> component) override;
    void AddMessage(int id, std::unique_ptr<engine::TMessage> message) override;
    bool IsProtocolLoaded(const char* fileName) const override;

    engine::TProtocol* protocol(int id) const;

private:
    engine::TProtocol& existing(int id, const char* where) const;

    std::map<int, std::unique_ptr<engine::TProtocol>> m_protocols;
};

} // namespace enginetest
