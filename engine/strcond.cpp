#include "strcond.h"

namespace engine {

// An open-addressing table over the leading run of "=" entries, first entry per value.
struct StrCond::Index {
    static constexpr std::size_t kMinRun = 8;

    std::vector<const StrCond*> slots;
    std::size_t mask = 0;
    const StrCond* rest = nullptr;     // first entry after the run
    const StrCond* tail = nullptr;     // last entry when the index was built
    bool anyError = false;

    static std::size_t hash(uint32_t v) { return (v * 2654435761u) >> 7; }

    const StrCond* find(uint32_t value) const
    {
        for (std::size_t i = hash(value) & mask;; i = (i + 1) & mask) {
            const StrCond* e = slots[i];
            if (!e)
                return nullptr;
            if (e->m_value == value)
                return e;
        }
    }
};

StrCond::StrCond(int32_t kind, uint32_t value, std::string text, std::unique_ptr<StrCond> next,
                 int errorFlag)
    : m_kind(kind), m_value(value), m_next(std::move(next)), m_text(std::move(text)),
      m_error(errorFlag)
{
}

StrCond::StrCond(const StrCond& other)
    : TBase(), m_kind(other.m_kind), m_value(other.m_value), m_text(other.m_text),
      m_error(other.m_error)
{
    StrCond* into = this;
    for (const StrCond* from = other.m_next.get(); from; from = from->m_next.get()) {
        into->m_next = std::make_unique<StrCond>(from->m_kind, from->m_value, from->m_text,
                                                 nullptr, from->m_error);
        into = into->m_next.get();
    }
}

StrCond::~StrCond()
{
    std::unique_ptr<StrCond> rest = std::move(m_next);
    while (rest)
        rest = std::move(rest->m_next);
}

bool StrCond::match(uint32_t value) const
{
    switch (m_kind) {
    case Any: return true;
    case Equal: return value == m_value;
    case Less: return value < m_value;
    case Greater: return value > m_value;
    default: return false;
    }
}

void StrCond::append(std::unique_ptr<StrCond> entry)
{
    StrCond* last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(entry);
}

const StrCond::Index& StrCond::index() const
{
    // Appends only ever go behind the last entry, so a tail that gained a successor
    // is the one way the index can go stale.
    if (m_index && !m_index->tail->m_next) [[likely]]
        return *m_index;
    return buildIndex();
}

[[gnu::noinline]] const StrCond::Index& StrCond::buildIndex() const
{
    m_index.reset();
    std::size_t run = 0;
    const StrCond* e = this;
    const StrCond* tail = this;
    for (; e && e->m_kind == Equal; e = e->m_next.get()) {
        ++run;
        tail = e;
    }
    const StrCond* rest = e;
    for (; e; e = e->m_next.get())
        tail = e;
    auto index = std::make_unique<Index>();
    index->tail = tail;
    for (const StrCond* r = this; r && !index->anyError; r = r->m_next.get())
        index->anyError = r->m_error != 0;
    index->rest = this;
    if (run >= Index::kMinRun) {
        std::size_t size = 16;
        while (size < run * 2)
            size *= 2;
        index->slots.assign(size, nullptr);
        index->mask = size - 1;
        index->rest = rest;
        for (const StrCond* r = this; r != rest; r = r->m_next.get()) {
            std::size_t i = Index::hash(r->m_value) & index->mask;
            while (index->slots[i] && index->slots[i]->m_value != r->m_value)
                i = (i + 1) & index->mask;
            if (!index->slots[i])
                index->slots[i] = r;
        }
    }
    m_index = std::move(index);
    return *m_index;
}

bool StrCond::anyError() const { return index().anyError; }

const StrCond* StrCond::lookup(uint32_t value) const
{
    index();
    if (!m_index->slots.empty()) {
        if (const StrCond* hit = m_index->find(value))
            return hit;
    }
    for (const StrCond* e = m_index->rest; e; e = e->m_next.get()) {
        if (e->match(value))
            return e;
    }
    return nullptr;
}

const char* StrCond::find(uint32_t value, int* isError) const
{
    const StrCond* hit = lookup(value);
    if (isError)
        *isError = hit && hit->m_error ? 1 : 0;
    return hit ? hit->m_text.c_str() : nullptr;
}

} // namespace engine
