#pragma once

// Gives the free pages of the heap back to the system. Start-up and a finished reply leave
// many megabytes freed but still mapped; the allocator returns them only when asked.
namespace MemoryTrim {

void releaseFreeMemory();

} // namespace MemoryTrim
