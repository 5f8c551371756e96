#pragma once

#include "pool.h"

#include <cstddef>
#include <memory>

namespace engine {

class CTree;
class TProtocolStack;

// A node of the decoded-layer tree, keyed by the layer's protocol id.
class TLayerNode {
public:
    TLayerNode(TProtocolStack* owner, int key);
    TLayerNode(TProtocolStack* owner, int key, std::unique_ptr<CTree> tree);
    ~TLayerNode();
    TLayerNode(const TLayerNode&) = delete;
    TLayerNode& operator=(const TLayerNode&) = delete;

    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    void addChild(std::unique_ptr<TLayerNode> node);
    void addSibling(std::unique_ptr<TLayerNode> node);
    // This node's sibling list, then down the chain of first children.
    TLayerNode* find(int key);

    CTree* getTree() const { return m_tree.get(); }
    // Installs a new tree and hands the old one back to the caller.
    std::unique_ptr<CTree> setTree(std::unique_ptr<CTree> tree);
    // Destroys everything below and beside this node, and its tree.
    void destroy();

    int key() const { return m_key; }
    TProtocolStack* owner() const { return m_owner; }
    TLayerNode* firstChild() const { return m_firstChild.get(); }
    TLayerNode* nextSibling() const { return m_nextSibling.get(); }

private:
    TProtocolStack* m_owner;
    int m_key;
    std::unique_ptr<CTree> m_tree;
    std::unique_ptr<TLayerNode> m_firstChild;
    std::unique_ptr<TLayerNode> m_nextSibling;
};

} // namespace engine
