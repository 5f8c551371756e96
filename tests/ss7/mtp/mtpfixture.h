#pragma once

// A CCS7 root holding the installed MTP descriptions, and one decoded frame.

#include "ss7frames.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class CTree;
class LevelMessage;
class TLayerNode;
class TSummaryRow;
}

namespace ss7 {
class CCS7;
}

namespace mtptest {

// build/bin/codecs/ss7/ with its trailing slash.
std::string descriptionDir();
// Loads mtp2.db and mtp3.db (with snm.db and snt.db); throws TError.
void loadMtp(ss7::CCS7& root);
// Loads loadMtp's descriptions, then isup.db; throws TError.
void loadIsup(ss7::CCS7& root);
// Loads loadMtp's descriptions, then sccp.db, tcap.db and map.db; throws TError.
void loadSccp(ss7::CCS7& root);

class Decoded {
public:
    Decoded();
    ~Decoded();
    Decoded(Decoded&&) noexcept;
    Decoded& operator=(Decoded&&) noexcept;

    bool marked() const;
    // The tree of the layer of that key (0 MTP2, 1 MTP3, 7 SNT, 8 SNM); null when absent.
    const engine::CTree* tree(int key) const;
    // The value at path in that layer's tree; empty when the layer or the value is absent.
    std::optional<int32_t> value(int key, const char* path) const;
    std::string column(int n) const;
    // Every line of the full lists of every level; marked lines start with "!".
    std::vector<std::string> fullLines() const;
    std::vector<std::string> markedLines() const;
    // The chain as a decoder's getAllAsText gives it: "Layer: " before each level, then
    // each line of its full list that has text, ended by a newline.
    std::string hostListing() const;
    int levelCount() const;

    std::unique_ptr<engine::TSummaryRow> row;
    std::unique_ptr<engine::LevelMessage> level;
    std::unique_ptr<engine::TLayerNode> layers;
    int32_t result = 0;
};

// Decodes the frame with a level chain; throws what Decode throws.
Decoded decode(ss7::CCS7& root, const ss7frames::Bytes& frame);

} // namespace mtptest
