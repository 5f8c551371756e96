#pragma once

// A protocol stack for description tests: it logs every call with its arguments, keeps
// real TProtocols for every kind id and can refuse a kind, report a file as loaded, throw
// a TError at call n or run a callback at call n.

#include "protocol.h"
#include "stack.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dbtest {

class RecordingStack : public engine::TProtocolStack {
public:
    void KillProtocol(int id) override;
    engine::TProtocol* CreateProtocol(int id, const char* name, int32_t protocolId,
                                      const char* sourceFile) override;
    void AddComponent(int id, std::unique_ptr<engine::TComponent> component) override;
    void AddMessage(int id, std::unique_ptr<engine::TMessage> message) override;
    void DuplicateComponent(int id, int sourceComponentId, int newComponentId,
                            const engine::TBerItem* tag) override;
    bool IsProtocolLoaded(const char* fileName) const override;
    engine::TProtocol* protocolForKind(int kindId) override;

    engine::TProtocol* protocol(int id) const;

    std::vector<std::string> log;
    std::set<int> refusedKinds;
    std::set<std::string> loadedFiles;
    // Call number (from 1, over every logged call) and what happens there.
    int throwAtCall = 0;
    std::optional<engine::TError> error;
    int callbackAtCall = 0;
    std::function<void()> callback;

private:
    void called(std::string entry);

    int m_calls = 0;
    std::map<int, std::unique_ptr<engine::TProtocol>> m_protocols;
};

// Names, predefined slots and components of a protocol, one item per line.
std::string dumpProtocol(const engine::TProtocol& protocol);

} // namespace dbtest
