#include "platform/savefile.h"

#include "platform/errors.h"
#include "platform/win32/widetext.h"

#include <windows.h>
#include <io.h>

#include <atomic>
#include <cwchar>
#include <memory>

namespace platform {
namespace {

void StopIfCancelled(const TSaveCancel* cancel)
{
    if (cancel && cancel->Cancelled())
        throw ESaveCancelled();
}

// Writes everything, resuming after partial writes. False when a write fails.
bool WriteAll(HANDLE file, std::string_view data)
{
    while (!data.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), piece, &written, nullptr))
            return false;
        data.remove_prefix(written);
    }
    return true;
}

// Passes the content to the file in large writes; raises EWriteError when one fails.
void WriteContent(HANDLE file, const TContent& content, const TSaveCancel* cancel)
{
    constexpr size_t Capacity = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[Capacity]);
    size_t used = 0;
    auto flush = [&] {
        if (!WriteAll(file, {buffer.get(), used}))
            WriteFailed();
        used = 0;
    };
    content([&](std::string_view piece) {
        StopIfCancelled(cancel);
        if (used + piece.size() > Capacity)
            flush();
        if (piece.size() >= Capacity) {
            if (!WriteAll(file, piece))
                WriteFailed();
            return;
        }
        piece.copy(buffer.get() + used, piece.size());
        used += piece.size();
    });
    flush();
}

// The temporary file being written, for RemoveTemporaryFile; set only while it exists.
wchar_t g_temporary[32768];
std::atomic<bool> g_hasTemporary{false};

// Remembers the temporary file from before it is made until it is gone.
class TTemporaryGuard {
public:
    void Remember(const std::wstring& temporary)
    {
        if (temporary.size() >= std::size(g_temporary))
            return;
        std::wmemcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
        g_hasTemporary = true;
    }
    void Forget() { g_hasTemporary = false; }
    ~TTemporaryGuard() { Forget(); }
};

// The hidden temporary file's name: "." NAME suffix, NAME cut so that the whole is at most the
// 255 characters a name may have, never between the two halves of a character.
std::wstring TemporaryName(const std::wstring& name, const std::wstring& suffix)
{
    constexpr size_t Longest = 255;
    const size_t room = Longest > suffix.size() + 1 ? Longest - suffix.size() - 1 : 0;
    size_t kept = std::min(name.size(), room);
    if (kept > 0 && kept < name.size() && name[kept] >= 0xDC00 && name[kept] <= 0xDFFF)
        --kept;
    return L"." + name.substr(0, kept) + suffix;
}

// Creates a new, empty file beside the target and has the guard remember it.
HANDLE CreateTemporary(const std::wstring& target, TTemporaryGuard& guard, std::wstring& temporary)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + TemporaryName(name, L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                                                     std::to_wstring(counter++) + L".tmp");
        guard.Remember(temporary);
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = GetLastError();
        guard.Forget();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

TSaveCancel::TSaveCancel() : m_fd(-1) {}

TSaveCancel::~TSaveCancel() = default;

void TSaveCancel::Cancel() noexcept
{
    m_cancelled.store(true, std::memory_order_release);
}

void RemoveTemporaryFile() noexcept
{
    if (g_hasTemporary)
        DeleteFileW(g_temporary);
}

void SaveToFile(const std::string& path, const TContent& content, TPipeWait, const TSaveCancel* cancel)
{
    StopIfCancelled(cancel);
    const std::wstring target = win32::ExtendedPath(win32::Wide(path));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A folder of that name is not replaced, and a read-only file keeps its content.
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        CannotCreate(path);

    TTemporaryGuard guard;
    std::wstring temporary;
    const HANDLE file = CreateTemporary(target, guard, temporary);
    if (file == INVALID_HANDLE_VALUE)
        CannotCreate(path);
    try {
        WriteContent(file, content, cancel);
        if (!FlushFileBuffers(file))
            WriteFailed();
        StopIfCancelled(cancel);
    } catch (...) {
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (!CloseHandle(file)) {
        DeleteFileW(temporary.c_str());
        WriteFailed();
    }
    // An old file is replaced keeping its attributes and security; where the system cannot do
    // that (a file system without it), the new file is moved over it.
    const bool replaced =
        (exists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                nullptr, nullptr)) ||
        MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        DeleteFileW(temporary.c_str());
        CannotCreate(path);
    }
}

void SaveToFile(const std::string& path, std::string_view data, TPipeWait pipeWait, const TSaveCancel* cancel)
{
    SaveToFile(path, [data](const TWriteFunction& write) { write(data); }, pipeWait, cancel);
}

void WriteToStream(int fd, const TContent& content)
{
    const HANDLE stream = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (stream == INVALID_HANDLE_VALUE)
        WriteFailed();
    WriteContent(stream, content, nullptr);
}

}  // namespace platform
