#pragma once

#include "familystack.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class TProtocol;
}

namespace ss7 {

class LSCCS7Filter;

// Root of the SS7 protocol family. The loader creates the SS7 protocols into its 14
// slots (protocol ids 0-13); Decode then walks a frame layer by layer: MTP2, MTP3, the
// user part that MTP3 names and, for SCCP, the layer that SCCP names. IsProtocolLoaded
// looks at the slots 1-13: the MTP2 slot is not searched.
class CCS7 : public engine::TFamilyStack {
public:
    static constexpr int kSlots = 14;

    // Protocol ids fixed by the descriptions and by Decode.
    enum ProtocolId {
        MTP2 = 0, MTP3 = 1, ISUP = 2, SCCP = 3, TCAP = 4, MAP = 5, HUP = 6, SNT = 7, SNM = 8,
        INAP = 9, MUP = 10, TEST = 11, INAP_TCAP = 12, MAP_TCAP = 13
    };

    CCS7();
    ~CCS7() override;
    CCS7(const CCS7&) = delete;
    CCS7& operator=(const CCS7&) = delete;

    // Decodes a frame starting at its MTP2 header; returns what MTP2 reported (0 FISU,
    // status + 1 for an LSSU, 7 for a message signal unit; 0 without an MTP2 protocol).
    //
    // Ownership: every layer's value tree belongs to its node of the layer tree. *layers
    // receives the root node (key 0, holding the MTP2 tree) with one child per decoded
    // layer, keyed by protocol id; the caller owns it and deletes it. *tree receives the
    // tree of the last layer decoded, which lives as long as that layer tree. When layers
    // is null the layer tree is destroyed before Decode returns and *tree is set to null,
    // so it never dangles. Without an MTP2 protocol the root node has no tree and *tree is
    // null. When Decode throws, nothing is handed out: *tree and *layers are null. A
    // negative length, or no data with a positive length, throws "Invalid arguments".
    int32_t Decode(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                   engine::CTree** tree, std::string* remark,
                   engine::TLayerNode** layers) override;
    engine::TProtocol* CreateProtocol(int id, const char* name, int32_t protocolId,
                                      const char* sourceFile) override;
    void DuplicateComponent(int id, int sourceComponentId, int newComponentId,
                            const engine::TBerItem* tag) override;
    engine::TProtocol* protocolForKind(int kindId) override;

    // Nonzero when the decoded frame passes the filter; updates the filter's call table.
    // layers is the layer tree that Decode built for the same frame.
    int32_t FilterMessage(const uint8_t* data, int32_t length, LSCCS7Filter* filter,
                          engine::TLayerNode* layers);

private:
    bool mtp3Check(const uint8_t* data, int32_t length, const LSCCS7Filter& filter) const;
    bool isupCheck(const uint8_t* data, int32_t length, LSCCS7Filter& filter) const;
    bool tcapCheck(const engine::CTree* tree, const LSCCS7Filter& filter) const;

    // Decode's layer walk below the root node; *last follows the newest tree.
    int32_t decodeLayers(const uint8_t* data, int32_t length, engine::LevelMessage* level,
                         engine::TLayerNode* root, engine::CTree** last, std::string* remark);

    // One frame's walk: the frame, the layer tree's root, the newest tree, the remark.
    struct LayerWalk {
        const uint8_t* data;
        int32_t length;
        engine::TLayerNode* root;
        engine::CTree** last;
        std::string* remark;
    };
    // The steps of decodeLayers after MTP2: MTP3, then the user part it names.
    void decodeMtp3(const LayerWalk& w, engine::LevelMessage* mtp3Level);
    void decodeUserPart(const LayerWalk& w, int32_t user, engine::LevelMessage* mtp3Level,
                        int32_t mtp3End);
    void decodeSccp(const LayerWalk& w, engine::LevelMessage* level);
    // A protocol that starts after the routing label at bit `at`; the marked
    // "not supported" text and a dump of the rest when there is none.
    void decodeLabelledUser(const LayerWalk& w, int id, const char* title, int32_t at,
                            engine::LevelMessage* level);
    void unknownUserPart(const LayerWalk& w, engine::LevelMessage* level) const;
    // A new layer node with a tree of p under the root; it becomes the newest tree.
    engine::CTree* addLayer(const LayerWalk& w, int id, engine::TProtocol* p);
    // count octets of the frame from fromOctet (-1: to its end) as hex lines.
    void dumpOctets(const LayerWalk& w, engine::LevelMessage* level, int32_t fromOctet,
                    int32_t count, int list, const char* prefix) const;
    // The layer that SCCP names for its user data at bit userData.
    void decodeSccpUser(const uint8_t* data, int32_t length, engine::LevelMessage* sccpLevel,
                        engine::TLayerNode* root, engine::CTree** last, std::string* remark,
                        int32_t user, int32_t userData);
};

} // namespace ss7
