#include "MemoryTrim.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Where the main thread's heap ends. The allocator's totals count every thread's arena, and
// another one growing meanwhile hid what this heap gave back.
std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

} // namespace

// With the allocator's own trimming on free switched off, the freed top of the heap stays
// mapped until it is asked for, and then goes back down to where it ended before.
TEST(MemoryTrimTest, GivesTheFreedTopOfTheHeapBack)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<void *> blocks;
    blocks.reserve(8192);
    const std::uintptr_t start = heapEnd();
    for (int i = 0; i < 8192; ++i)
        blocks.push_back(std::malloc(4096));
    const std::uintptr_t grown = heapEnd();
    for (void *block : blocks)
        std::free(block);
    const std::uintptr_t before = heapEnd();

    MemoryTrim::releaseFreeMemory();
    const std::uintptr_t after = heapEnd();
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);

    // The blocks came mostly from the top; some may have filled a free stretch lower down.
    ASSERT_GT(grown, start + 16 * 1024 * 1024) << "the blocks hardly grew the heap";
    EXPECT_EQ(before, grown) << "freeing alone gave the top back";
    EXPECT_LE(after, start + 64 * 1024) << "heap end at the start " << start << ", after " << after;
}
