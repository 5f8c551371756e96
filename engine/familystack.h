#pragma once

#include "stack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Base of a protocol-family root (CCS7, DSS, V5, ...): the table of protocol slots for
// the ids firstId .. firstId + slots - 1, each owning at most one protocol, and the
// loader calls over it. The root keeps CreateProtocol (which class a slot gets) and
// Decode. Error texts carry the root's name: "<name> :: Kill Protocol" with "Invalid
// protocol Id", "<name> add component" and "<name> add message" with "Required protocol
// not exist".
class TFamilyStack : public TProtocolStack {
public:
    ~TFamilyStack() override;
    TFamilyStack(const TFamilyStack&) = delete;
    TFamilyStack& operator=(const TFamilyStack&) = delete;

    // Throws outside the table; an empty slot stays empty.
    void KillProtocol(int id) override;
    void AddComponent(int id, std::unique_ptr<TComponent> component) override;
    void AddMessage(int id, std::unique_ptr<TMessage> message) override;
    // True when a protocol of a slot from the root's first searched id on was loaded
    // from that file; false for a null name.
    bool IsProtocolLoaded(const char* fileName) const override;

    // The protocol of a slot; null outside the table or for an empty slot.
    TProtocol* protocol(int id) const
    {
        return validId(id) ? m_slots[std::size_t(id - m_firstId)].get() : nullptr;
    }

protected:
    // searchFrom: the first id IsProtocolLoaded looks at.
    TFamilyStack(const char* name, int firstId, int slots, int searchFrom);

    bool validId(int id) const { return id >= m_firstId && id - m_firstId < int(m_slots.size()); }
    // Puts p into the slot of a valid id, destroying what it held; returns p.
    TProtocol* setProtocol(int id, std::unique_ptr<TProtocol> p);
    // A new layer node keyed id under root, owning a new tree of p; returns that tree.
    CTree* addLayerNode(TLayerNode& root, int id, TProtocol& p);

    // The start of Decode: *tree and *layers null, "<name> :: Decode" / "Invalid
    // arguments" for a negative length or no data with a positive length, then *remark
    // cleared and the context set for a frame of length octets.
    void startDecode(const uint8_t* data, int32_t length, CTree** tree, std::string* remark,
                     TLayerNode** layers);

private:
    std::string m_name;
    int m_firstId;
    int m_searchFrom;
    std::vector<std::unique_ptr<TProtocol>> m_slots;
};

} // namespace engine
