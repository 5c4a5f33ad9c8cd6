#include "platform/pathnames.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace platform {

std::string SystemPath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', PathDelimiter);
    return result;
}

std::string IncludeTrailingPathDelimiter(std::string folder)
{
    if (!folder.empty() && folder.back() != PathDelimiter)
        folder += PathDelimiter;
    return folder;
}

std::string CurrentDirectory()
{
    // getcwd with no buffer allocates one as long as the path needs.
    std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    return path ? std::string(path.get()) : std::string();
}

}  // namespace platform
