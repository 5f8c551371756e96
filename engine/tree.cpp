#include "tree.h"

#include "component.h"
#include "error.h"
#include "format.h"
#include "protocol.h"

#include <algorithm>
#include <climits>

namespace engine {

namespace {

constexpr const char* kInternal = "Codec internal error";

} // namespace

CTree::CTree(TProtocol* protocol) : m_protocol(protocol) {}

CTree::~CTree()
{
    for (int i = 0; m_branches > 0 && i < m_count; ++i) {
        if (CTree* branch = m_entries[i].branch) {
            delete branch;
            --m_branches;
        }
    }
    if (m_ids != m_inlineIds) {
        pool::release(m_ids, std::size_t(m_capacity) * sizeof(int));
        pool::release(m_entries, std::size_t(m_capacity) * sizeof(Entry));
    }
}

void CTree::grow()
{
    // Doubling up to the cap.
    const int room = std::min(2 * m_capacity, kMaxEntries);
    auto* ids = static_cast<int*>(pool::allocate(std::size_t(room) * sizeof(int)));
    Entry* entries;
    try {
        entries = static_cast<Entry*>(pool::allocate(std::size_t(room) * sizeof(Entry)));
    } catch (...) {
        pool::release(ids, std::size_t(room) * sizeof(int));
        throw;
    }
    std::copy(m_ids, m_ids + m_count, ids);
    std::copy(m_entries, m_entries + m_count, entries);
    if (m_ids != m_inlineIds) {
        pool::release(m_ids, std::size_t(m_capacity) * sizeof(int));
        pool::release(m_entries, std::size_t(m_capacity) * sizeof(Entry));
    }
    m_ids = ids;
    m_entries = entries;
    m_capacity = room;
}

int CTree::append(TComponent* component, int id, uint32_t value)
{
    static constexpr const char* kFull = "Error adding element in CTREE: Array limits exceeded!";
    const int n = m_count;
    if (n >= kMaxEntries)
        throw TError(0, kInternal, kFull);
    if (n == m_capacity)
        grow();
    m_ids[n] = id;
    m_entries[n] = Entry{component, value, nullptr};
    m_count = n + 1;
    if (n + 1 >= kMaxEntries)
        throw TError(0, kInternal, kFull);
    return n;
}

int CTree::AddComponent(int id, uint32_t value)
{
    TComponent* component = m_protocol ? m_protocol->getComponent(id) : nullptr;
    if (!component)
        throw TError(0, kInternal,
                     format("(CTree :: AddComponent(int Id, ulong val)): Component %d not found.",
                            id));
    return append(component, component->id(), value);
}

int CTree::addComponentSlow(TComponent* component, uint32_t value)
{
    if (!component)
        throw TError(0, kInternal,
                     "(CTree :: AddComponent(TComponent *comp, ulong val)): Invalid arguments.");
    return append(component, component->id(), value);
}

int CTree::GetNextTreeIdById(int id, int index) const
{
    if (id == kRemovedId || index < -1 || index >= count())
        return -1;
    const int* it = std::find(idsBegin() + (index + 1), idsEnd(), id);
    return it == idsEnd() ? -1 : static_cast<int>(it - m_ids);
}

int CTree::GetCountById(int id) const
{
    if (id == kRemovedId)
        return 0;
    return static_cast<int>(std::count(idsBegin(), idsEnd(), id));
}

int32_t CTree::GetValueOfComponentById(int id) const
{
    for (const CTree* t = this; t; t = t->m_parent) {
        const int index = t->GetTreeIdById(id);
        if (index >= 0)
            return t->GetValueOfComponentByTreeId(index);
    }
    return -1;
}

int CTree::SetValueOfComponentByTreeId(int index, uint32_t value)
{
    if (!validIndex(index))
        throw TError(0, kInternal,
                     "CTree :: SetValueOfComponentByTreeId : Invalid Component Id");
    m_entries[static_cast<std::size_t>(index)].value = value;
    return index;
}

TComponent* CTree::GetComponentByTreeId(int index) const
{
    return validIndex(index) ? m_entries[static_cast<std::size_t>(index)].component : nullptr;
}

CTree* CTree::GetBranchById(int id) const { return GetBranchByTreeId(GetTreeIdById(id)); }

CTree* CTree::newBranch(int index)
{
    auto branch = std::make_unique<CTree>(m_protocol);
    branch->m_parent = this;
    branch->m_indexInParent = index;
    CTree*& slot = m_entries[static_cast<std::size_t>(index)].branch;
    if (slot)
        delete slot;
    else
        ++m_branches;
    slot = branch.release();
    return slot;
}

CTree* CTree::CreateBranchByTreeId(int index)
{
    if (!validIndex(index))
        throw TError(0, kInternal, "CTree  :: CreateBranchByTreeId : Invalid Component Id");
    return newBranch(index);
}

CTree* CTree::CreateBranchById(int id)
{
    int last = -1;
    if (id != kRemovedId) {
        for (int i = m_count - 1; i >= 0; --i) {
            if (m_ids[i] == id) {
                last = i;
                break;
            }
        }
    }
    if (last < 0)
        throw TError(0, kInternal, "CTree : cannot create branch");
    if (m_entries[static_cast<std::size_t>(last)].branch)
        throw TError(0, kInternal, "CTree : duplicate branch");
    return newBranch(last);
}

void CTree::RemoveById(int id)
{
    if (id == kRemovedId)
        return;
    for (int i = 0; i < m_count; ++i) {
        if (m_ids[i] == id) {
            m_ids[i] = kRemovedId;
            m_entries[i].component = nullptr;
        }
    }
}

std::vector<int> CTree::ParsePath(std::string_view path) const
{
    std::vector<int> ids;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t dot = path.find('.', pos);
        if (dot == std::string_view::npos)
            dot = path.size();
        const std::string_view part = path.substr(pos, dot - pos);
        pos = dot + 1;
        if (part.empty())
            continue;
        if (ids.size() >= static_cast<std::size_t>(kMaxPathParts))
            throw TError(0, "CTree.", "Path too long");
        const int id = m_protocol ? m_protocol->findIdByName(part) : -1;
        if (id < 0)
            throw TError(0, "CTree.", format("Unknown identifier: %s", std::string(part).c_str()));
        ids.push_back(m_protocol->getComponentIdOfName(id));
    }
    return ids;
}

const CTree* CTree::walk(std::span<const int> ids) const
{
    if (ids.empty())
        return nullptr;
    const CTree* t = this;
    for (std::size_t i = 0; t && i + 1 < ids.size(); ++i)
        t = t->GetBranchById(ids[i]);
    return t;
}

int32_t CTree::GetValueByPath(std::string_view path) const { return GetValueByPath(ParsePath(path)); }

int32_t CTree::GetValueByPath(std::span<const int> ids) const
{
    const CTree* t = walk(ids);
    return t ? t->GetValueOfComponentByTreeId(t->GetTreeIdById(ids.back())) : -1;
}

int CTree::GetCountByPath(std::string_view path) const { return GetCountByPath(ParsePath(path)); }

int CTree::GetCountByPath(std::span<const int> ids) const
{
    const CTree* t = walk(ids);
    return t ? t->GetCountById(ids.back()) : 0;
}

std::optional<std::string> CTree::GetDigitsByPath(std::string_view path) const
{
    return GetDigitsByPath(ParsePath(path));
}

std::optional<std::string> CTree::GetDigitsByPath(std::span<const int> ids) const
{
    const CTree* t = walk(ids);
    if (!t)
        return std::nullopt;
    std::string digits;
    const int id = ids.back();
    for (int i = 0; i < t->m_count; ++i) {
        if (t->m_ids[i] != id)
            continue;
        const uint32_t v = t->m_entries[i].value;
        if (v & 0x80000000u)
            digits += format("%d", static_cast<int32_t>(v));
        else if (v <= 9)
            digits += static_cast<char>('0' + v);
        else
            digits += static_cast<char>(static_cast<unsigned char>((v + 87) % 256));
    }
    return digits;
}

std::optional<std::string> CTree::GetCharsByPath(std::string_view path) const
{
    return GetCharsByPath(ParsePath(path));
}

std::optional<std::string> CTree::GetCharsByPath(std::span<const int> ids) const
{
    const CTree* t = walk(ids);
    if (!t)
        return std::nullopt;
    std::string chars;
    const int id = ids.back();
    for (int i = 0; i < t->m_count; ++i) {
        if (t->m_ids[i] != id)
            continue;
        const auto c = static_cast<unsigned char>(t->m_entries[i].value & 0xFF);
        if (c != 0)
            chars += static_cast<char>(c);
    }
    return chars;
}

CTree* CTree::GetBranchByPath(std::string_view path) const { return GetBranchByPath(ParsePath(path)); }

CTree* CTree::GetBranchByPath(std::span<const int> ids) const
{
    const CTree* t = walk(ids);
    return t ? t->GetBranchById(ids.back()) : nullptr;
}

int CTree::SetValueByPath(std::string_view path, uint32_t value)
{
    return SetValueByPath(ParsePath(path), value);
}

int CTree::SetValueByPath(std::span<const int> ids, uint32_t value)
{
    if (ids.empty())
        return -1;
    CTree* t = this;
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        CTree* branch = t->GetBranchById(ids[i]);
        if (!branch) {
            if (t->GetTreeIdById(ids[i]) < 0)
                t->AddComponent(ids[i], 0);
            branch = t->CreateBranchById(ids[i]);
        }
        t = branch;
    }
    t->RemoveById(ids.back());
    return t->AddComponent(ids.back(), value);
}

void CTree::setRawOctets(std::span<const uint8_t> octets)
{
    const std::size_t n = std::min(octets.size(), kMaxRawOctets);
    m_raw.assign(octets.begin(), octets.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace engine
