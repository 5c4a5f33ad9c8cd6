#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// The value after "key" on a line of a "key value [unit]" file, times `scale`; 0 when absent.
// Other lines may hold anything ("Name:\tTrasownik" in /proc/self/status).
std::uint64_t KeyedValue(const std::string& file, const std::string& key, std::uint64_t scale)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t value;
        if (fields >> name && name == key)
            return fields >> value ? value * scale : 0;
    }
    return 0;
}

// A control-group file holding one number; "max", or a figure too large to be a real limit,
// reads as Unlimited.
std::uint64_t GroupNumber(const std::string& file)
{
    std::ifstream in(file);
    std::uint64_t value;
    return (in >> value) && value < (std::uint64_t(1) << 62) ? value : Unlimited;
}

// How the memory controller of one cgroup version names its files.
struct TGroupFiles {
    const char* folder;  // where the controller's hierarchy is mounted, below the root
    const char* limit;
    const char* usage;
    const char* cache;   // reclaimable file cache, a key of memory.stat
};
constexpr TGroupFiles Version2{"/sys/fs/cgroup", "memory.max", "memory.current", "inactive_file"};
constexpr TGroupFiles Version1{"/sys/fs/cgroup/memory", "memory.limit_in_bytes",
                               "memory.usage_in_bytes", "total_inactive_file"};

// The room left under the limits of the group at `path` and of every group above it.
std::uint64_t GroupRoom(const std::string& root, const TGroupFiles& files, std::string path)
{
    std::uint64_t room = Unlimited;
    for (;;) {
        const std::string folder = root + files.folder + (path == "/" ? std::string() : path) + "/";
        const std::uint64_t limit = GroupNumber(folder + files.limit);
        if (limit != Unlimited) {
            std::uint64_t used = GroupNumber(folder + files.usage);
            used = used == Unlimited ? 0 : used;
            used -= std::min(used, KeyedValue(folder + "memory.stat", files.cache, 1));
            room = std::min(room, limit > used ? limit - used : 0);
        }
        if (path.empty() || path == "/")
            return room;
        path.erase(path.rfind('/'));
        if (path.empty())
            path = "/";
    }
}

}  // namespace

std::uint64_t ControlGroupRoom(const std::string& root)
{
    std::ifstream self(root + "/proc/self/cgroup");
    std::uint64_t room = Unlimited;
    std::string line;
    while (std::getline(self, line)) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.rfind("0::", 0) == 0)
            room = std::min(room, GroupRoom(root, Version2, path));
        else if (controllers == "memory")
            room = std::min(room, GroupRoom(root, Version1, path));
    }
    return room;
}

std::uint64_t AvailableMemory()
{
    std::uint64_t room = KeyedValue("/proc/meminfo", "MemAvailable:", 1024);
    if (room == 0)
        room = Unlimited;
    room = std::min(room, ControlGroupRoom());

    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t mapped = KeyedValue("/proc/self/status", "VmSize:", 1024);
        room = std::min<std::uint64_t>(room, limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0);
    }
    return room;
}

void* TakeMemoryBlock(std::size_t bytes)
{
    void* const block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void ReturnMemoryBlock(void* block, std::size_t bytes)
{
    munmap(block, bytes);
}

}  // namespace platform
