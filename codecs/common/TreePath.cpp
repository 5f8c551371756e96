/*
 * Caches a path's ids for one protocol and parses again only when a tree of another protocol
 * arrives.
 */
#include "TreePath.h"

#include "tree.h"

namespace Codec {

TreePath::TreePath(const char* path) : m_path(path) {}

std::span<const int> TreePath::ids(const engine::CTree& tree) const
{
    if (!m_protocol || m_protocol != tree.protocol()) {
        // Cleared first and set last: if ParsePath throws, the pointer stays null and the next
        // call parses again.
        m_protocol = nullptr;
        m_ids = tree.ParsePath(m_path);
        m_protocol = tree.protocol();
    }
    return m_ids;
}

int TreePath::valueIn(const engine::CTree& tree) const
{
    return tree.GetValueByPath(ids(tree));
}

std::optional<std::string> TreePath::digitsIn(const engine::CTree& tree) const
{
    return tree.GetDigitsByPath(ids(tree));
}

std::optional<std::string> TreePath::charsIn(const engine::CTree& tree) const
{
    return tree.GetCharsByPath(ids(tree));
}

} // namespace Codec
