#pragma once

#include "familystack.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class TProtocol;
}

namespace v5 {

class LAPV5Protocol;
class V5L3Protocol;
struct V5FilterData;

// Root of the V5 family: LAPV5 (protocol id 0) and V5 layer 3 (id 1). Decode runs LAPV5
// and then, when LAPV5's first output item names a V5 protocol group, layer 3.
class V5 : public engine::TFamilyStack {
public:
    enum ProtocolId { LAPV5 = 0, L3 = 1 };
    static constexpr int kSlots = 2;

    // One V5 protocol group: the LAPV5 output item, summary column 2 and the code that
    // layer 3 reads with GET_LAPV5_INFO().
    struct Group {
        std::string_view item;
        const char* column;
        int32_t code;
    };
    static const std::array<Group, 5>& groups();
    // Null for an item that names no group.
    static const Group* groupOfItem(std::string_view item);
    // The item name of a remark: the second ':'-piece of its first line; empty for none.
    static std::string_view itemName(std::string_view remark);

    V5();
    ~V5() override;
    V5(const V5&) = delete;
    V5& operator=(const V5&) = delete;

    // Decodes a frame from its envelope address; returns the LAPV5 protocol id * 256 + 1
    // (0 without a LAPV5 protocol).
    //
    // Ownership: every layer's tree belongs to its node. *layers receives the root node
    // (key 0, the LAPV5 tree) with the layer-3 child (key 1) when one was decoded; the
    // caller deletes it. *tree is the last layer's tree, which lives as long as the layer
    // tree; without layers the layer tree is destroyed and *tree is null. When Decode
    // throws nothing is handed out. A negative length, or null data with a length,
    // throws "Invalid arguments".
    int32_t Decode(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                   engine::CTree** tree, std::string* remark,
                   engine::TLayerNode** layers) override;
    engine::TProtocol* CreateProtocol(int id, const char* name, int32_t protocolId,
                                      const char* sourceFile) override;
    void DuplicateComponent(int id, int sourceComponentId, int newComponentId,
                            const engine::TBerItem* tag) override;
    engine::TProtocol* protocolForKind(int kindId) override;

    LAPV5Protocol* lapv5() const;
    V5L3Protocol* layer3() const;

    // The LAPV5 remark of the last decode.
    const std::string& lapv5Remark() const { return m_lapRemark; }

    // 1 when the frame passes the settings, else 0. layers is the layer tree Decode built
    // for the same frame; with null the frame is decoded here, without a listing.
    int32_t FilterMessage(const uint8_t* data, int32_t length, const V5FilterData* settings,
                          engine::TLayerNode* layers);

private:
    std::string m_lapRemark;
};

} // namespace v5
