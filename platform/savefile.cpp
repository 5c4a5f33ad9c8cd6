#include "platform/savefile.h"

#include "platform/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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

void WriteDirectly(const std::string& path, std::string_view data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        CannotCreate(path);
    const bool written = WriteAll(fd, data);
    if (::close(fd) != 0 || !written)
        throw EWriteError("Stream write error");
}

}  // namespace

void SaveToFile(const std::string& path, std::string_view data)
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
        return WriteDirectly(target, data);
    // The old file's write permission still guards it, as it would for a file written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        CannotCreate(path);

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        CannotCreate(path);

    // A replaced file keeps its permissions; a new one gets the usual ones for new files.
    mode_t mode = old.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    (void)::fchmod(fd, mode);
    bool ok = WriteAll(fd, data);
    ok = ::fdatasync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        throw EWriteError("Stream write error");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        CannotCreate(path);
    }
}

}  // namespace platform
