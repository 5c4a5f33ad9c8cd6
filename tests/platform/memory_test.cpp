// The memory room under control-group limits, read from a made-up control-group tree.

#include "platform/memory.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// Checks how many bytes the process may still take under control groups and under an address space
// limit. The table test builds a small proc and sys/fs/cgroup tree for each row and hands its root
// to ControlGroupRoom. The other tests question the running system, the last one in a child
// process that carries the lowered limit. NoLimit is the room expected when no group sets a limit.
constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

struct Case {
    const char* what;
    const char* self;  // /proc/self/cgroup
    std::vector<std::pair<const char*, const char*>> files;  // below /sys/fs/cgroup
    std::uint64_t room;
};

TEST(ControlGroupRoom, LeastRoomUnderTheGroupAndTheGroupsAboveIt)
{
    // Room is limit minus usage plus inactive file cache, and the smallest along the path counts.
    // In the first row the parent leaves 1000000 - 300000 + 100000 = 800000, less than the 1950000
    // of the group itself. Version 1 takes total_inactive_file: 500000 - 200000 + 50000 = 350000.
    // Usage above the limit gives 0, not a wrapped unsigned number.
    const Case cases[] = {
        {"version 2, limit in a parent group, file cache given back",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "2000000\n"},
          {"user.slice/app.scope/memory.current", "50000\n"},
          {"user.slice/memory.max", "1000000\n"},
          {"user.slice/memory.current", "300000\n"},
          {"user.slice/memory.stat", "anon 200000\nfile 100000\ninactive_file 100000\n"}},
         800000},
        {"version 2, no limit anywhere",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"},
          {"user.slice/app.scope/memory.current", "50000\n"},
          {"user.slice/memory.max", "max\n"}},
         NoLimit},
        {"version 2, the root group only", "0::/\n", {{"memory.current", "5000\n"}}, NoLimit},
        {"version 2, more used than the limit", "0::/box\n",
         {{"box/memory.max", "4096\n"}, {"box/memory.current", "8192\n"}}, 0},
        {"version 1, memory controller among others, limit in a parent group",
         "5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n1:name=systemd:/docker/abc\n",
         {{"memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/docker/abc/memory.usage_in_bytes", "100\n"},
          {"memory/docker/memory.limit_in_bytes", "500000\n"},
          {"memory/docker/memory.usage_in_bytes", "200000\n"},
          {"memory/docker/memory.stat", "cache 70000\ninactive_file 60000\ntotal_inactive_file 50000\n"},
          // A version 2 file where the process is not: not read.
          {"docker/abc/memory.max", "10\n"}},
         350000},
        {"version 1, no limit", "4:memory:/docker/abc\n",
         {{"memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/docker/memory.limit_in_bytes", "9223372036854771712\n"}},
         NoLimit},
        {"no control groups at all", "", {}, NoLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps one row's group files out of the next row's tree.
        TempFolder root;
        fs::create_directories(root / "proc/self");
        WriteFile(root / "proc/self/cgroup", c.self);
        for (const auto& [name, content] : c.files) {
            const fs::path file = root / "sys/fs/cgroup" / name;
            fs::create_directories(file.parent_path());
            WriteFile(file, content);
        }
        EXPECT_EQ(platform::ControlGroupRoom(root.Path().string()), c.room);
    }
}

TEST(AvailableMemory, NeverMoreThanTheControlGroupsLeave)
{
    const std::uint64_t available = platform::AvailableMemory();
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, platform::ControlGroupRoom());
}

TEST(AvailableMemory, RoomUnderTheAddressSpaceLimitIsWhatIsLeftOfIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space";
#endif
    // A process with 1 GiB of address space in use, allowed 48 MiB more: all of them can be
    // mapped, and not much more.
    constexpr std::uint64_t MiB = 1 << 20;
    const size_t inUse = 1024 * MiB;
    // Held while the limit is computed and the child runs: a room that ignored the use would come
    // out above 1 GiB and fail the range check. PROT_NONE and MAP_NORESERVE take addresses without
    // taking memory.
    void* const held = mmap(nullptr, inUse, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(held, MAP_FAILED);
    testsupport::ChildOptions limited;
    limited.limits = {{RLIMIT_AS, testsupport::MappedBytes() + 48 * MiB}};
    const testsupport::ChildResult result = testsupport::RunChild(
        [] {
            const std::uint64_t room = platform::AvailableMemory();
            std::printf("%llu MiB", static_cast<unsigned long long>(room / MiB));
            // Up to 8 MiB may go to what the child maps for itself. Exit code 1 means a room out
            // of range, 2 a room that mapping does not confirm.
            if (room < 40 * MiB || room > 48 * MiB)
                return 1;
            // Address space only, nothing behind it: the limit counts it all the same.
            const auto fits = [](std::uint64_t bytes) {
                void* taken = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                // Unmapped at once, so that the second probe meets the same room as the first.
                return taken != MAP_FAILED && munmap(taken, bytes) == 0;
            };
            // With a room of 47 MiB, 46 MiB must map and 51 MiB must not.
            return fits(room - MiB) && !fits(room + 4 * MiB) ? 0 : 2;
        },
        limited);
    munmap(held, inUse);
    EXPECT_TRUE(result.Exited(0)) << result.Describe() << ", room " << result.out;
}

}  // namespace
