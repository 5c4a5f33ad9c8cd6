#pragma once
// How much memory the process can still take, and memory taken from the system in blocks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Bytes that a new allocation can use without pushing the process into the kernel's
// out-of-memory killer: the least of the system's available memory, the room left under the
// control group's limit, and the room left under the address-space limit. On Windows: the least
// of the free physical memory, the room under the commit limit and the free address space.
std::uint64_t AvailableMemory();

// (Linux) The room left under the memory limits of the process's control groups (version 2, or the
// memory controller of version 1), each group's limit and those of the groups above it, minus
// what the groups use beyond their reclaimable file cache; the largest uint64 when no group
// sets a limit. `root` is prefixed to /proc/self/cgroup and /sys/fs/cgroup ("" for the
// running system).
std::uint64_t ControlGroupRoom(const std::string& root = {});

// A block of `bytes` (a multiple of the page size) straight from the system, zero-filled, given
// back whole by ReturnMemoryBlock with the same size: large buffers that go back to the system
// as soon as they are done with, not into the allocator's pool. Null when the system has none.
void* TakeMemoryBlock(std::size_t bytes);
void ReturnMemoryBlock(void* block, std::size_t bytes);

}  // namespace platform
