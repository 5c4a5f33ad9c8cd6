// The temporary folder on Windows: a new folder of a random name in the user's temporary folder.
#include "files.h"

#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = fs::temp_directory_path() / ("lumidor-" + std::to_string(random()));
        // Made only where no folder of that name is: the folder is this test's alone.
        if (fs::create_directory(path)) {
            m_path = path;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

}  // namespace testsupport
