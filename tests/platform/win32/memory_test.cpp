// The memory a Windows process can still take.

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Checks that the reported memory is above zero and within the free address space and physical
// memory that the system gives just before.
TEST(AvailableMemoryOnWindows, NoMoreThanTheFreeAddressSpaceAndPhysicalMemory)
{
    MEMORYSTATUSEX status{};
    // The system call fails unless the size is set first.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    const std::uint64_t available = platform::AvailableMemory();
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, status.ullAvailVirtual);
    EXPECT_LE(available, status.ullTotalPhys);
}

}  // namespace
