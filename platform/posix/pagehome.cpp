#include "platform/pageaddress.h"
#include "platform/pathnames.h"
#include "platform/posix/interrupted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

// The page rules' side on POSIX systems: paths resolved through realpath, files read through
// descriptors, the user's language from the locale's variables.

namespace platform {

namespace {

// The path resolved by the system, or nothing when it cannot be.
std::optional<std::string> Resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

}  // namespace

bool IsFullPath(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

TPageHome::TPageHome(const std::string& folder)
{
    if (folder.empty())
        return;
    if (const std::optional<std::string> resolved = Resolved(folder)) {
        struct stat info;
        if (stat(resolved->c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            m_folder = *resolved == "/" ? "/" : *resolved + "/";
    }
}

bool TPageHome::Inside(const std::string& resolved) const
{
    return (resolved + "/").starts_with(m_folder);
}

std::optional<std::string> TPageHome::Admit(const std::string& path) const
{
    if (!Set() || path.empty() || path.front() != '/')
        return std::nullopt;
    if (const std::optional<std::string> resolved = Resolved(path))
        return Inside(*resolved) ? resolved : std::nullopt;
    // Missing: the nearest folder above it that exists decides, since the rest of the path, with
    // its "." and ".." worked out, can only lead further down from there.
    std::string folder = NormalPath(path);
    while (folder.size() > 1) {
        if (folder.back() == '/')
            folder.pop_back();
        folder = ExtractFilePath(folder);
        if (const std::optional<std::string> resolved = Resolved(folder))
            return Inside(*resolved) ? std::optional<std::string>(NormalPath(path)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadLimited(const std::string& file, std::size_t limit)
{
    // Not blocking: a named pipe is refused below instead of waiting for a writer.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) <= limit) {
        text.emplace();
        char buffer[65536];
        for (;;) {
            const ssize_t got = RetryInterrupted([&] { return read(fd, buffer, sizeof buffer); });
            if (got < 0 || text->size() + std::size_t(got) > limit) {
                text.reset();  // unreadable, or grown past the limit while read
                break;
            }
            if (got == 0)
                break;
            text->append(buffer, std::size_t(got));
        }
    }
    close(fd);
    return text;
}

bool UserReadsPolish()
{
    return ReadsPolish(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace platform
