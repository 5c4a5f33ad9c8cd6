#pragma once
// How much memory the process can still take.

#include <cstdint>

namespace platform {

// Bytes that a new allocation can use without pushing the process into the kernel's
// out-of-memory killer: the least of the system's available memory, the room left under the
// control group's limit, and the room left under the address-space limit.
std::uint64_t AvailableMemory();

}  // namespace platform
