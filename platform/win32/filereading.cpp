#include "platform/filereading.h"
#include "platform/win32/widetext.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// The error number for the system's reason a file could not be opened or read.
int FileErrorNumber(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    }
    return EIO;
}

bool StartsWithCaseless(const std::wstring& text, std::wstring_view start)
{
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.data(), int(start.size()), start.data(), int(start.size()), TRUE) == CSTR_EQUAL;
}

// What a name in the system's device space names ("\\.\NUL", "\\.\pipe\x"; "NUL" and "COM1"
// are there too once made full), without opening it; a name elsewhere names no device.
bool DeviceName(const std::wstring& full, TOtherFile& what)
{
    if (!StartsWithCaseless(full, L"\\\\.\\"))
        return false;
    what = StartsWithCaseless(full, L"\\\\.\\pipe\\") ? TOtherFile::NamedPipe : TOtherFile::Device;
    return true;
}

// What an open handle reads from, where it is not a file on a disk.
bool OtherFile(HANDLE file, TOtherFile& what)
{
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
        return false;
    case FILE_TYPE_PIPE:
        what = TOtherFile::NamedPipe;
        return true;
    case FILE_TYPE_CHAR:
        what = TOtherFile::Device;
        return true;
    }
    what = TOtherFile::Unknown;
    return true;
}

// Reads up to `size` bytes; false when reading fails. The writer of a pipe going away is its end.
bool ReadSome(HANDLE file, char* buffer, std::size_t size, std::size_t& count)
{
    DWORD got = 0;
    const BOOL done = ReadFile(file, buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &got, nullptr);
    count = got;
    return done || GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF;
}

}  // namespace

TFileReader::TFileReader(const std::string& path, bool regularOnly)
    : m_path(path), m_handle(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))
{
    const std::wstring full = win32::ExtendedPath(win32::Wide(path));
    TOtherFile what;
    if (DeviceName(full, what)) {
        if (regularOnly)
            throw NotAFile(path, what);
    } else {
        const DWORD attributes = GetFileAttributesW(full.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            throw CannotOpenFile(path, FileErrorNumber(GetLastError()));
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            throw CannotOpenFile(path, EISDIR);
    }
    // Others may go on reading and writing the file, as on the other systems.
    const HANDLE file = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw CannotOpenFile(path, FileErrorNumber(GetLastError()));
    m_handle = reinterpret_cast<std::intptr_t>(file);
    m_regular = !OtherFile(file, what);
    if (!m_regular && regularOnly) {
        CloseHandle(file);
        throw NotAFile(path, what);
    }
    LARGE_INTEGER size{};
    if (m_regular && GetFileSizeEx(file, &size))
        m_size = static_cast<std::uint64_t>(size.QuadPart);
}

TFileReader::~TFileReader()
{
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

std::size_t TFileReader::Read(char* buffer, std::size_t size)
{
    std::size_t count;
    if (!ReadSome(reinterpret_cast<HANDLE>(m_handle), buffer, size, count))
        throw CannotReadFile(m_path, FileErrorNumber(GetLastError()));
    return count;
}

void TFileReader::Rewind()
{
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(m_handle), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        throw CannotReadFile(m_path, FileErrorNumber(GetLastError()));
}

std::size_t ReadStandardInput(char* buffer, std::size_t size)
{
    // The handle itself, not the C run-time's descriptor: its text mode would change CR LF
    // into LF and end the input at a Ctrl+Z.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::size_t count = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return 0;
    if (!ReadSome(input, buffer, size, count))
        throw CannotReadStandardInput(FileErrorNumber(GetLastError()));
    return count;
}

}  // namespace platform
