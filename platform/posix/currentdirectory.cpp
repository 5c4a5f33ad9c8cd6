#include "platform/pathnames.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::string CurrentDirectory()
{
    // getcwd with no buffer allocates one as long as the path needs.
    std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    return path ? std::string(path.get()) : std::string();
}

}  // namespace platform
