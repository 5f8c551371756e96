#pragma once
// Heap allocations of the code between startCounting() and stopCounting(), counted by
// the replaced operator new and by malloc, calloc and realloc (QString data comes from
// malloc, not operator new). A bench gets the replacements by linking the object
// library zrbench_alloc; outside the counted stretch they cost one flag test.

#include <cstdint>

namespace zrbench {

struct AllocCount {
    // operator new calls and the bytes they asked for.
    uint64_t allocations = 0;
    uint64_t bytes = 0;
    // Blocks from malloc, calloc and realloc, whoever asks.
    uint64_t heapBlocks = 0;
};

// Counting restarts from zero. Not nested, one thread.
void startCounting();
// What was counted since startCounting().
AllocCount stopCounting();

} // namespace zrbench
