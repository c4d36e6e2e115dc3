#include "MemoryTrim.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <vector>

// With the allocator's own trimming on free switched off, the freed top of the heap stays
// mapped until it is asked for.
TEST(MemoryTrimTest, GivesTheFreedTopOfTheHeapBack)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<void *> blocks;
    blocks.reserve(4096);
    for (int i = 0; i < 4096; ++i)
        blocks.push_back(std::malloc(4096));
    for (void *block : blocks)
        std::free(block);
    const size_t before = mallinfo2().arena;

    MemoryTrim::releaseFreeMemory();
    const size_t after = mallinfo2().arena;
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);

    EXPECT_LT(after + 8 * 1024 * 1024, before) << "arena before " << before << ", after " << after;
}
