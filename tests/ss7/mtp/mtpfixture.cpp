/*
 * Loads protocol descriptions into a root that the caller owns and runs single frames through it.
 * A load function fills the root first, then decode() returns a Decoded holding the summary row,
 * the chain of levels and the layer nodes. The queries read these objects without decoding again,
 * and a missing one gives false, null, nullopt, zero or empty.
 */
#include "mtpfixture.h"

#include "ccs7.h"
#include "db/loaddb.h"
#include "layer.h"
#include "listing.h"
#include "tree.h"

namespace mtptest {

std::string descriptionDir()
{
    // File names are appended directly, so the path must end with a separator.
    return SS7_INSTALLED_DESCRIPTIONS;
}

void loadMtp(ss7::CCS7& root)
{
    engine::LoadDB((descriptionDir() + "mtp2.db").c_str(), &root, 0, nullptr);
    engine::LoadDB((descriptionDir() + "mtp3.db").c_str(), &root, 0, nullptr);
}

void loadIsup(ss7::CCS7& root)
{
    loadMtp(root);
    engine::LoadDB((descriptionDir() + "isup.db").c_str(), &root, 0, nullptr);
}

void loadSccp(ss7::CCS7& root)
{
    loadMtp(root);
    for (const char* file : {"sccp.db", "tcap.db", "map.db"})
        engine::LoadDB((descriptionDir() + file).c_str(), &root, 0, nullptr);
}

// Defaulted here, where the engine headers are included, so that the owning pointers destroy
// complete types.
Decoded::Decoded() = default;
Decoded::~Decoded() = default;
Decoded::Decoded(Decoded&&) noexcept = default;
Decoded& Decoded::operator=(Decoded&&) noexcept = default;

bool Decoded::marked() const
{
    // Asks the head of the chain only; markedLines() walks every level.
    return level && level->isMarked();
}

const engine::CTree* Decoded::tree(int key) const
{
    if (!layers)
        return nullptr;
    engine::TLayerNode* node = layers->find(key);
    return node ? node->getTree() : nullptr;
}

std::optional<int32_t> Decoded::value(int key, const char* path) const
{
    const engine::CTree* t = tree(key);
    // The count separates an absent path (nullopt) from a field that is present with value 0.
    if (!t || t->GetCountByPath(path) == 0)
        return std::nullopt;
    return t->GetValueByPath(path);
}

std::string Decoded::column(int n) const
{
    const char* text = row ? row->getColumn(n) : nullptr;
    return text ? text : "";
}

std::vector<std::string> Decoded::fullLines() const
{
    std::vector<std::string> out;
    for (const engine::LevelMessage* l = level.get(); l; l = l->next()) {
        for (const engine::TString* s = l->list(engine::LevelMessage::Full); s; s = s->getNext()) {
            // A marked line gets a "!" prefix: "Cause" becomes "!Cause".
            if (s->getText())
                out.push_back((s->isMarked() ? "!" : "") + std::string(s->getText()));
        }
    }
    return out;
}

std::string Decoded::hostListing() const
{
    std::string text;
    for (const engine::LevelMessage* l = level.get(); l; l = l->next()) {
        // No line break follows, so the level's first line continues this one.
        text += "Layer: ";
        for (const engine::TString* s = l->list(engine::LevelMessage::Full); s; s = s->getNext()) {
            if (!s->hasText())
                continue;
            // An entry that has text but yields null still adds its line break, leaving an empty
            // line.
            if (const char* line = s->getText())
                text += line;
            text += '\n';
        }
    }
    return text;
}

std::vector<std::string> Decoded::markedLines() const
{
    std::vector<std::string> out;
    for (const engine::LevelMessage* l = level.get(); l; l = l->next()) {
        for (int n = 0; n < 3; ++n) {
            for (const engine::TString* s = l->list(n); s; s = s->getNext()) {
                if (s->isMarked())
                    out.push_back(s->getText() ? s->getText() : "");
            }
        }
    }
    return out;
}

int Decoded::levelCount() const
{
    int n = 0;
    for (const engine::LevelMessage* l = level.get(); l; l = l->next())
        ++n;
    return n;
}

Decoded decode(ss7::CCS7& root, const ss7frames::Bytes& frame)
{
    Decoded d;
    d.row = std::make_unique<engine::TSummaryRow>();
    // The level is built on the row's raw pointer, so the row must exist first.
    d.level = std::make_unique<engine::LevelMessage>(d.row.get());
    engine::CTree* last = nullptr;
    engine::TLayerNode* layers = nullptr;
    std::string remark;
    d.result = root.Decode(frame.data(), static_cast<int32_t>(frame.size()), d.level.get(), &last,
                           &remark, &layers);
    // Takes ownership of the nodes that Decode handed back through the raw pointer.
    d.layers.reset(layers);
    return d;
}

} // namespace mtptest
