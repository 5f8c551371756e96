#pragma once

#include "base.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class CTree;
class LevelMessage;
class TBerItem;
class TComponent;
class TLayerNode;
class TMessage;
class TProtocol;

// Base of a protocol-family root.
class TProtocolStack : public TBase {
public:
    TProtocolStack() = default;
    ~TProtocolStack() override;

    // Decodes one frame; remarks are appended to *remark when it is given.
    virtual int32_t Decode(const uint8_t* data, int32_t length, LevelMessage* level, CTree** tree,
                           std::string* remark, TLayerNode** layers);
    virtual void KillProtocol(int id);
    virtual TProtocol* CreateProtocol(int id, const char* name, int32_t protocolId,
                                      const char* sourceFile);
    virtual void AddComponent(int id, std::unique_ptr<TComponent> component);
    virtual void AddMessage(int id, std::unique_ptr<TMessage> message);
    virtual void DuplicateComponent(int id, int sourceComponentId, int newComponentId,
                                    const TBerItem* tag);
    virtual bool IsProtocolLoaded(const char* fileName) const;

    // The protocol the root holds for a protocol kind of the grammar.
    virtual TProtocol* protocolForKind(int kindId);

    void AddRemark(const char* text);
    const std::string& remark() const { return m_remark; }

    TDecodeContext& context() { return m_context; }
    const TDecodeContext& context() const { return m_context; }

private:
    std::string m_remark;
    TDecodeContext m_context;
};

} // namespace engine
