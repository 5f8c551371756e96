#pragma once

#include "familystack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class TProtocol;
}

namespace dss {

class DssFilter;

// Root of the DSS protocol family. The loader creates LAPD and one or two layer-3
// protocols into the slots 64-67; Decode walks a frame through LAPD and then the layer-3
// protocol that the family kind and the frame's SAPI choose.
class DSS : public engine::TFamilyStack {
public:
    enum ProtocolId { LAPD = 64, DSS1 = 65, ABIS = 66, ABIS_OM = 67 };
    // The family kind: DSS1 layer 3, or A-bis once an A-bis protocol was created.
    enum Kind { KindDss1 = 65, KindAbis = 66 };
    static constexpr int kFirstId = LAPD;
    static constexpr int kSlots = 4;
    static constexpr int kOmSapi = 62;

    DSS();
    ~DSS() override;
    DSS(const DSS&) = delete;
    DSS& operator=(const DSS&) = delete;

    // Decodes a frame from its LAPD address. Returns the id of the last protocol that
    // decoded times 256 plus that protocol's result.
    //
    // Ownership: *layers receives the root node (key 64, holding the LAPD tree) with at
    // most one child (the layer-3 node); the caller owns it. *tree receives the tree of
    // the last layer decoded, which lives as long as that layer tree; without layers the
    // layer tree is destroyed and *tree is null. When Decode throws nothing is handed
    // out: *tree and *layers are null. A root without the chosen layer-3 protocol hands
    // out no layer tree.
    int32_t Decode(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                   engine::CTree** tree, std::string* remark,
                   engine::TLayerNode** layers) override;
    // An id outside 64-67 throws KillProtocol's "DSS :: Kill Protocol".
    engine::TProtocol* CreateProtocol(int id, const char* name, int32_t protocolId,
                                      const char* sourceFile) override;
    // Signal sections of DSS1_LEVEL2, DSS1_LEVEL3 and AbisL3; none for AbisOM.
    engine::TProtocol* protocolForKind(int kindId) override;

    int kind() const { return m_kind; }

    // 1 when the frame passes the settings, 0 when it does not; updates the call states.
    // A frame that ends before a bit the decision needs answers the no-filter flag (the
    // A-bis short-frame verdict for the A-bis kind).
    int32_t FilterMessage(const uint8_t* data, int32_t length, DssFilter* settings);

    // The bit position of the first Q.931 information element with that identifier at
    // or after position; 0 when there is none. Elements shifted to another codeset are
    // skipped as the element walk of DSSMessage skips them.
    int32_t findInfoElement(const uint8_t* data, int32_t length, int identifier,
                            int32_t position) const;
    // 1 when the count octets from position (one character each) match the pattern
    // list. A count below 0 is the empty number; octets past the frame throw the
    // reader's TError.
    int matchNumber(const uint8_t* data, int32_t length, const char* pattern,
                    int patternLength, int32_t position, int32_t count) const;

private:
    int32_t decodeLayers(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                         engine::TLayerNode* root, engine::CTree** last, std::string* remark);
    int32_t dss1Decision(const uint8_t* data, int32_t length, DssFilter& settings);
    int32_t abisDecision(const uint8_t* data, int32_t length, const DssFilter& settings);
    engine::TProtocol& reader() const;

    int m_kind = KindDss1;
};

} // namespace dss
