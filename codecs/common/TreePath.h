#pragma once
// A dotted component path ("pCauseIndicators.CV") resolved once per protocol, so a field
// query walks the tree without parsing or allocating.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class CTree;
class TProtocol;
}

namespace Codec {

class TreePath {
public:
    explicit TreePath(const char* path);

    // The path's component ids in the tree's protocol. A name the protocol does not
    // declare throws the tree's TError, every time it is asked.
    std::span<const int> ids(const engine::CTree& tree) const;

    // CTree::GetValueByPath: -1 when absent.
    int valueIn(const engine::CTree& tree) const;
    // CTree::GetDigitsByPath: nothing when a branch on the way is absent.
    std::optional<std::string> digitsIn(const engine::CTree& tree) const;
    // CTree::GetCharsByPath: nothing when a branch on the way is absent.
    std::optional<std::string> charsIn(const engine::CTree& tree) const;

    const std::string& text() const { return m_path; }

private:
    std::string m_path;
    mutable const engine::TProtocol* m_protocol = nullptr;
    mutable std::vector<int> m_ids;
};

} // namespace Codec
