#pragma once

#include "base.h"
#include "component.h"
#include "pool.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TComponent;
class TProtocol;

// The decoded values of one protocol layer of one frame.
class CTree final : public TBase {
public:
    static constexpr int kMaxEntries = 400;
    static constexpr int kMaxPathParts = 255;
    static constexpr std::size_t kMaxRawOctets = 250;

    explicit CTree(TProtocol* protocol);
    ~CTree() override;
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;

    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    TProtocol* protocol() const { return m_protocol; }
    CTree* parent() const { return m_parent; }
    int indexInParent() const { return m_indexInParent; }
    int count() const { return m_count; }

    int AddComponent(int id, uint32_t value);
    int AddComponent(TComponent* component, uint32_t value)
    {
        const int n = m_count;
        if (component && n < m_capacity && n + 1 < kMaxEntries) [[likely]] {
            m_ids[n] = component->id();
            m_entries[n] = Entry{component, value, nullptr};
            m_count = n + 1;
            return n;
        }
        return addComponentSlow(component, value);
    }

    int GetTreeIdById(int id) const
    {
        if (id == kRemovedId)
            return -1;
        for (int i = 0; i < m_count; ++i) {
            if (m_ids[i] == id)
                return i;
        }
        return -1;
    }
    int GetNextTreeIdById(int id, int index) const;
    int GetCountById(int id) const;
    int32_t GetValueOfComponentByTreeId(int index) const
    {
        return validIndex(index) ? static_cast<int32_t>(m_entries[index].value) : -1;
    }
    int32_t GetValueOfComponentById(int id) const;
    int SetValueOfComponentByTreeId(int index, uint32_t value);
    // The component of entry index; null for a removed entry or a bad index.
    TComponent* GetComponentByTreeId(int index) const;

    CTree* GetBranchById(int id) const;
    CTree* GetBranchByTreeId(int index) const
    {
        return validIndex(index) ? m_entries[index].branch : nullptr;
    }
    CTree* CreateBranchByTreeId(int index);
    CTree* CreateBranchById(int id);
    void RemoveById(int id);

    std::vector<int> ParsePath(std::string_view path) const;

    int32_t GetValueByPath(std::string_view path) const;
    int32_t GetValueByPath(std::span<const int> ids) const;
    int GetCountByPath(std::string_view path) const;
    int GetCountByPath(std::span<const int> ids) const;
    std::optional<std::string> GetDigitsByPath(std::string_view path) const;
    std::optional<std::string> GetDigitsByPath(std::span<const int> ids) const;
    // Every entry of the path's last part as one character (its low 8 bits; 0 adds
    // nothing). nullopt when a branch on the way is absent; an unknown name throws.
    std::optional<std::string> GetCharsByPath(std::string_view path) const;
    std::optional<std::string> GetCharsByPath(std::span<const int> ids) const;
    CTree* GetBranchByPath(std::string_view path) const;
    CTree* GetBranchByPath(std::span<const int> ids) const;
    int SetValueByPath(std::string_view path, uint32_t value);
    int SetValueByPath(std::span<const int> ids, uint32_t value);

    void setRawOctets(std::span<const uint8_t> octets);
    std::span<const uint8_t> rawOctets() const { return m_raw; }

private:
    // Entries own their branches.
    struct Entry {
        TComponent* component;
        uint32_t value;
        CTree* branch;
    };
    // Entries a tree holds in itself before it takes storage from the pool.
    static constexpr int kInlineEntries = 24;
    // The id a removed entry carries, so that no scan finds it.
    static constexpr int kRemovedId = INT_MIN;

    int addComponentSlow(TComponent* component, uint32_t value);
    int append(TComponent* component, int id, uint32_t value);
    void grow();
    const int* idsBegin() const { return m_ids; }
    const int* idsEnd() const { return m_ids + m_count; }
    bool validIndex(int index) const { return index >= 0 && index < count(); }
    // The tree the path's parts but the last lead to; null when absent.
    const CTree* walk(std::span<const int> ids) const;
    CTree* newBranch(int index);

    TProtocol* m_protocol;
    CTree* m_parent = nullptr;
    int m_indexInParent = -1;
    // Component ids beside the entries so that scans run over one dense array; both
    // point into the tree itself until it outgrows kInlineEntries.
    int* m_ids = m_inlineIds;
    Entry* m_entries = m_inlineEntries;
    int m_count = 0;
    int m_capacity = kInlineEntries;
    // Entries that hold a branch, so that a tree without any frees none.
    int m_branches = 0;
    std::vector<uint8_t> m_raw;
    int m_inlineIds[kInlineEntries];
    Entry m_inlineEntries[kInlineEntries];
};

} // namespace engine
