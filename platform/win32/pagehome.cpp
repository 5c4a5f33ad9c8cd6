#include "platform/pageaddress.h"
#include "platform/filereading.h"
#include "platform/win32/widetext.h"

#include <windows.h>

// The page rules' side on Windows: paths resolved by the system from an open handle (links,
// junctions and short names followed), compared without regard to case as the file system does,
// files read through the platform's file reading, the user's language from the system.

namespace platform {

namespace {

// The path with "." and ".." worked out and "/" made "\"; nothing for a path that is not full.
std::optional<std::wstring> FullPath(const std::string& path)
{
    if (!IsFullPath(path))
        return std::nullopt;
    std::wstring full = win32::ExtendedPath(win32::Wide(path));
    if (full.starts_with(L"\\\\?\\UNC\\"))
        full = L"\\\\" + full.substr(8);
    else if (full.starts_with(L"\\\\?\\"))
        full = full.substr(4);
    return full;
}

// The path as the system resolves it, in the plain form; nothing when it cannot be opened.
std::optional<std::wstring> Resolved(const std::wstring& path, bool* folder = nullptr)
{
    const HANDLE handle = CreateFileW(win32::ExtendedPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()), VOLUME_NAME_DOS);
    if (length >= resolved.size()) {
        resolved.resize(length);
        length = GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()), VOLUME_NAME_DOS);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (folder)
        *folder = GetFileInformationByHandle(handle, &information) && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    if (length == 0 || length >= resolved.size())
        return std::nullopt;
    resolved.resize(length);
    if (resolved.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + resolved.substr(8);
    if (resolved.starts_with(L"\\\\?\\"))
        return resolved.substr(4);
    return resolved;
}

}  // namespace

bool IsFullPath(const std::string& path)
{
    const auto separator = [&](size_t i) { return path.size() > i && (path[i] == '\\' || path[i] == '/'); };
    const bool drive = path.size() >= 3 && (path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z' && path[1] == ':' && separator(2);
    // A share, not the system's own spaces ("\\?\", "\\.\").
    const bool share = separator(0) && separator(1) && path.size() > 2 && path[2] != '?' && path[2] != '.' && !separator(2);
    return drive || share;
}

TPageHome::TPageHome(const std::string& folder)
{
    const std::optional<std::wstring> full = FullPath(folder);
    bool isFolder = false;
    const std::optional<std::wstring> resolved = full ? Resolved(*full, &isFolder) : std::nullopt;
    if (resolved && isFolder)
        m_folder = win32::Utf8(resolved->ends_with(L'\\') ? *resolved : *resolved + L'\\');
}

bool TPageHome::Inside(const std::string& resolved) const
{
    const std::wstring path = win32::Wide(resolved) + L'\\';
    const std::wstring home = win32::Wide(m_folder);
    return path.size() >= home.size() &&
           CompareStringOrdinal(path.data(), int(home.size()), home.data(), int(home.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::string> TPageHome::Admit(const std::string& path) const
{
    const std::optional<std::wstring> full = Set() ? FullPath(path) : std::nullopt;
    if (!full)
        return std::nullopt;
    if (const std::optional<std::wstring> resolved = Resolved(*full))
        return Inside(win32::Utf8(*resolved)) ? std::optional<std::string>(win32::Utf8(*resolved)) : std::nullopt;
    // Missing: the nearest folder above it that exists decides, since the rest of the path, with
    // its "." and ".." worked out, can only lead further down from there.
    for (std::wstring folder = *full; folder.size() > 3;) {
        folder.erase(folder.find_last_of(L'\\', folder.size() - 2) + 1);
        if (const std::optional<std::wstring> resolved = Resolved(folder))
            return Inside(win32::Utf8(*resolved)) ? std::optional<std::string>(win32::Utf8(*full)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadLimited(const std::string& file, std::size_t limit)
{
    try {
        TFileReader reader(file, true);
        if (reader.Size() > limit)
            return std::nullopt;
        std::string text;
        char buffer[65536];
        for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) {
            if (text.size() + got > limit)
                return std::nullopt;  // grown past the limit while read
            text.append(buffer, got);
        }
        return text;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

bool UserReadsPolish()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_POLISH;
}

}  // namespace platform
