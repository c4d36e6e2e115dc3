#pragma once

// Gives the free pages of the heap back to the system. Start-up and a finished reply leave
// many megabytes freed but still mapped; the allocator returns them only when asked.
namespace MemoryTrim {

void releaseFreeMemory();

// Small blocks freed go back to the heap's free lists at once rather than wait in its fast
// bins: after a first sync's capture freed millions of them, the next larger allocation merged
// them all in one go, holding the window for 70 ms. Called once, first thing in the process.
void mergeFreedBlocksAtOnce();

} // namespace MemoryTrim
