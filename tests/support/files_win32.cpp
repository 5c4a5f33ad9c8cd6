// The temporary folder on Windows: a new folder of a random name in the user's temporary folder.
#include "files.h"

#include <windows.h>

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

void ResizeFile(const fs::path& path, std::uint64_t size)
{
    // The C run-time's resizing stops at 2 GiB; the system's own does not.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Sparse where the file system knows it (NTFS), so that no cluster is taken.
    DWORD returned;
    if (file != INVALID_HANDLE_VALUE)
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool done = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!done)
        throw std::runtime_error("cannot resize " + path.string());
}

}  // namespace testsupport
