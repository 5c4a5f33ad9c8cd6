#include "platform/memory.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace platform {

std::uint64_t AvailableMemory()
{
    std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
    // The least of the free physical memory, the room left under the system's commit limit and
    // the free address space of the process.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        room = std::min({status.ullAvailPhys, status.ullAvailPageFile, status.ullAvailVirtual});
    return room;
}

void* TakeMemoryBlock(std::size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReturnMemoryBlock(void* block, std::size_t)
{
    VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform
