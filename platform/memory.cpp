#include "platform/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace platform {
namespace {

// The value of "Key:  N kB" in a /proc file, in bytes; 0 when absent.
std::uint64_t ProcValue(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string name;
    std::uint64_t value = 0;
    std::string unit;
    while (in >> name >> value) {
        std::getline(in, unit);
        if (name == key)
            return value * 1024;
    }
    return 0;
}

std::uint64_t ReadNumberFile(const char* file, std::uint64_t fallback)
{
    std::ifstream in(file);
    std::uint64_t value;
    return (in >> value) ? value : fallback;
}

}  // namespace

std::uint64_t AvailableMemory()
{
    constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t room = ProcValue("/proc/meminfo", "MemAvailable:");
    if (room == 0)
        room = unlimited;

    // cgroup v2: memory.max is "max" when unlimited, which fails to read as a number.
    const std::uint64_t groupMax = ReadNumberFile("/sys/fs/cgroup/memory.max", unlimited);
    if (groupMax != unlimited) {
        const std::uint64_t used = ReadNumberFile("/sys/fs/cgroup/memory.current", 0);
        room = std::min(room, groupMax > used ? groupMax - used : 0);
    }

    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t mapped = ProcValue("/proc/self/status", "VmSize:");
        room = std::min<std::uint64_t>(room, limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0);
    }
    return room;
}

}  // namespace platform
