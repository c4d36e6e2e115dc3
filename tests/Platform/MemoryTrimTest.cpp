#include "MemoryTrim.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace {

// Where the main thread's heap ends. The allocator's totals count every thread's arena, and
// another one growing meanwhile hid what this heap gave back.
std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// How many heaps the allocator has made, from its own report.
int heapCount()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *report = open_memstream(&text, &size);
    malloc_info(0, report);
    std::fclose(report);
    int heaps = 0;
    for (const char *at = text; (at = std::strstr(at, "<heap nr=")); ++at)
        ++heaps;
    std::free(text);
    return heaps;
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

// Threads that allocate side by side would each get a heap of their own.
TEST(MemoryTrimTest, ThreadsShareAtMostTwoHeaps)
{
    const int before = heapCount();
    MemoryTrim::shareHeapsBetweenThreads();

    constexpr int Threads = 8;
    std::latch allocated(Threads);
    std::latch done(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back([&] {
            void *block = std::malloc(1024);
            allocated.count_down();
            done.wait();
            std::free(block);
        });
    }
    allocated.wait();
    const int during = heapCount();
    done.count_down();
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_LE(during, std::max(before, 2)) << "heaps before: " << before;
}
