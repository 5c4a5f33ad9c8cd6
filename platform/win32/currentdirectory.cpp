#include "platform/pathnames.h"
#include "platform/win32/widetext.h"

#include <windows.h>

namespace platform {

std::string CurrentDirectory()
{
    // The first call tells the length the path needs, the terminating character included.
    std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length = path.empty() ? 0 : GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    return win32::Utf8(path);
}

}  // namespace platform
