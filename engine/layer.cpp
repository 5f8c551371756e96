#include "layer.h"

#include "tree.h"

namespace engine {

TLayerNode::TLayerNode(TProtocolStack* owner, int key) : m_owner(owner), m_key(key) {}

TLayerNode::TLayerNode(TProtocolStack* owner, int key, std::unique_ptr<CTree> tree)
    : m_owner(owner), m_key(key), m_tree(std::move(tree))
{
}

TLayerNode::~TLayerNode() { destroy(); }

void TLayerNode::addChild(std::unique_ptr<TLayerNode> node)
{
    if (!node)
        return;
    if (!m_firstChild)
        m_firstChild = std::move(node);
    else
        m_firstChild->addSibling(std::move(node));
}

void TLayerNode::addSibling(std::unique_ptr<TLayerNode> node)
{
    if (!node)
        return;
    TLayerNode* last = this;
    while (last->m_nextSibling)
        last = last->m_nextSibling.get();
    last->m_nextSibling = std::move(node);
}

TLayerNode* TLayerNode::find(int key)
{
    for (TLayerNode* level = this; level; level = level->m_firstChild.get()) {
        for (TLayerNode* n = level; n; n = n->m_nextSibling.get()) {
            if (n->m_key == key)
                return n;
        }
    }
    return nullptr;
}

std::unique_ptr<CTree> TLayerNode::setTree(std::unique_ptr<CTree> tree)
{
    std::swap(m_tree, tree);
    return tree;
}

void TLayerNode::destroy()
{
    m_firstChild.reset();
    std::unique_ptr<TLayerNode> rest = std::move(m_nextSibling);
    while (rest)
        rest = std::move(rest->m_nextSibling);
    m_tree.reset();
}

} // namespace engine
