#include "platform/savefile.h"

#include "platform/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {
namespace {

[[noreturn]] void CannotCreate(const std::string& path)
{
    throw EFCreateError("Cannot create file " + path);
}

// Writes everything, resuming after interrupted or partial writes.
bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Passes the content to the file in large writes; raises EWriteError when one fails.
void WriteContent(int fd, const TContent& content)
{
    constexpr size_t Capacity = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[Capacity]);
    size_t used = 0;
    auto flush = [&] {
        if (!WriteAll(fd, {buffer.get(), used}))
            throw EWriteError("Stream write error");
        used = 0;
    };
    content([&](std::string_view piece) {
        if (used + piece.size() > Capacity)
            flush();
        if (piece.size() >= Capacity) {
            if (!WriteAll(fd, piece))
                throw EWriteError("Stream write error");
            return;
        }
        piece.copy(buffer.get() + used, piece.size());
        used += piece.size();
    });
    flush();
}

void WriteInPlace(const std::string& path, const std::string& target, const TContent& content)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        CannotCreate(path);
    try {
        WriteContent(fd, content);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw EWriteError("Stream write error");
}

// Creates a new, empty file beside the target, with the given permissions (the process's umask
// applies). Returns its descriptor, or -1.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                    std::to_string(counter++) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

void SaveToFile(const std::string& path, const TContent& content)
{
    // Through a link, the file it points to is replaced, not the link.
    std::string target = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        target = resolved;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        CannotCreate(path);
    if (exists && !S_ISREG(old.st_mode))
        return WriteInPlace(path, target, content);
    // The old file's write permission still guards it, as it would for a file written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        CannotCreate(path);

    std::string temporary;
    const int fd = CreateTemporary(target, exists ? (old.st_mode & 07777) : 0666, temporary);
    if (fd < 0) {
        if (exists)  // a writable file in a folder that takes no new files
            return WriteInPlace(path, target, content);
        CannotCreate(path);
    }
    // A replaced file keeps its permissions, whatever the umask.
    if (exists)
        (void)::fchmod(fd, old.st_mode & 07777);

    try {
        WriteContent(fd, content);
        if (::fdatasync(fd) != 0)
            throw EWriteError("Stream write error");
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        throw EWriteError("Stream write error");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        CannotCreate(path);
    }
}

void SaveToFile(const std::string& path, std::string_view data)
{
    SaveToFile(path, [data](const TWriteFunction& write) { write(data); });
}

}  // namespace platform
