#include "platform/pathnames.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {

std::string CurrentDirectory()
{
    // getcwd with no buffer allocates one as long as the path needs.
    std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    if (path)
        return path.get();
    if (errno != ENOENT)
        return {};
    // Removed: the system still keeps the path it had, marked " (deleted)".
    std::string kept(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/cwd", kept.data(), kept.size());
    if (length <= 0 || size_t(length) >= kept.size())
        return {};
    kept.resize(size_t(length));
    constexpr std::string_view mark = " (deleted)";
    if (kept.front() != '/' || !kept.ends_with(mark))
        return {};
    kept.resize(kept.size() - mark.size());
    return kept;
}

}  // namespace platform
