/*
 * Replaces the global operator new and delete and wraps malloc, calloc and realloc, so that one
 * flag decides whether their calls are tallied. startCounting clears the tally before it raises
 * the flag; stopCounting lowers the flag before it copies the tally out. While counting, a block
 * from operator new passes through malloc as well, so it adds to both allocations and heapBlocks.
 */
#include "AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {

bool g_counting = false;
zrbench::AllocCount g_count;

void* counted(std::size_t size)
{
    if (g_counting) {
        ++g_count.allocations;
        g_count.bytes += size;
    }
    // Zero bytes become one, because malloc(0) may return null and operator new would then throw
    // bad_alloc for a valid request.
    return std::malloc(size ? size : 1);
}

} // namespace

namespace zrbench {

void startCounting()
{
    g_count = AllocCount{};
    g_counting = true;
}

AllocCount stopCounting()
{
    g_counting = false;
    return g_count;
}

} // namespace zrbench

// Every heap block, whoever asks.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size)
{
    if (g_counting)
        ++g_count.heapBlocks;
    // Calls glibc's own entry point; std::malloc here would call this function again without end.
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    if (g_counting)
        ++g_count.heapBlocks;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    if (g_counting)
        ++g_count.heapBlocks;
    return __libc_realloc(p, size);
}
}

// Not inlined, so that the compiler pairs each delete with its new.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
