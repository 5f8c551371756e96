#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace engine {

// Small blocks of the decode hot path (listing lines, deferred texts, value trees) are
// kept on per-thread free lists by size class instead of going back to the heap. Each
// list holds a bounded number of blocks; a block freed on another thread simply joins
// that thread's lists. Sanitizer builds use the heap directly, so that every block is
// checked.
namespace pool {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 160; // blocks up to 2560 octets (a tree of 96 entries)
constexpr uint32_t kKeep = 1024;     // blocks kept per class and thread

#if defined(__SANITIZE_ADDRESS__)
#define ZR_POOL_DIRECT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_POOL_DIRECT 1
#endif
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so that the hot path needs no thread-local guard; the reaper
// below empties the lists when the thread ends.
struct Lists {
    FreeBlock* heads[kClasses];
    uint32_t counts[kClasses];
    FreeBlock* pages;
    uint32_t pageCount;
    bool closed;
    bool reaped;
};

inline thread_local Lists t_lists{};

struct Reaper {
    Reaper() = default;
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;
    ~Reaper()
    {
        Lists& l = t_lists;
        l.closed = true;
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeBlock* b = l.heads[c]) {
                l.heads[c] = b->next;
                ::operator delete(b);
            }
            l.counts[c] = 0;
        }
        while (FreeBlock* b = l.pages) {
            l.pages = b->next;
            ::operator delete(b);
        }
        l.pageCount = 0;
    }
};

// Registers the reaper of this thread; called when a list first gets a block.
inline void arm(Lists& l)
{
    thread_local Reaper reaper;
    (void)reaper;
    l.reaped = true;
}

inline void* allocate(std::size_t size)
{
#ifndef ZR_POOL_DIRECT
    const std::size_t c = (size + kGranule - 1) / kGranule;
    if (size != 0 && c <= kClasses) {
        Lists& l = t_lists;
        if (FreeBlock* b = l.heads[c - 1]) {
            l.heads[c - 1] = b->next;
            --l.counts[c - 1];
            return b;
        }
        return ::operator new(c * kGranule);
    }
#endif
    return ::operator new(size);
}

inline void release(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
#ifndef ZR_POOL_DIRECT
    const std::size_t c = (size + kGranule - 1) / kGranule;
    if (size != 0 && c <= kClasses) {
        Lists& l = t_lists;
        if (!l.closed && l.counts[c - 1] < kKeep) {
            if (!l.reaped)
                arm(l);
            auto* b = static_cast<FreeBlock*>(p);
            b->next = l.heads[c - 1];
            l.heads[c - 1] = b;
            ++l.counts[c - 1];
            return;
        }
    }
#else
    (void)size;
#endif
    ::operator delete(p);
}

// Pages of kPageSize octets, for the listing's line store; kept like the small blocks.
constexpr std::size_t kPageSize = 4096;
constexpr uint32_t kKeepPages = 64;

inline void* allocatePage()
{
#ifndef ZR_POOL_DIRECT
    Lists& l = t_lists;
    if (FreeBlock* b = l.pages) {
        l.pages = b->next;
        --l.pageCount;
        return b;
    }
#endif
    return ::operator new(kPageSize);
}

inline void releasePage(void* p) noexcept
{
    if (!p)
        return;
#ifndef ZR_POOL_DIRECT
    Lists& l = t_lists;
    if (!l.closed && l.pageCount < kKeepPages) {
        if (!l.reaped)
            arm(l);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = l.pages;
        l.pages = b;
        ++l.pageCount;
        return;
    }
#endif
    ::operator delete(p);
}

// A standard allocator on the pool, for containers and std::allocate_shared.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(pool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { pool::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace pool

} // namespace engine
