#include "platform/filereading.h"
#include "platform/posix/interrupted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Refuses what the path names, by its mode, where it is not to be read.
void Refuse(const std::string& path, mode_t mode, bool regularOnly)
{
    if (S_ISDIR(mode))
        throw CannotOpenFile(path, EISDIR);
    if (S_ISSOCK(mode) || (regularOnly && !S_ISREG(mode))) {
        const TOtherFile what = S_ISFIFO(mode)                   ? TOtherFile::NamedPipe
                                : S_ISCHR(mode) || S_ISBLK(mode) ? TOtherFile::Device
                                : S_ISSOCK(mode)                 ? TOtherFile::Socket
                                                                 : TOtherFile::Unknown;
        throw NotAFile(path, what);
    }
}

// Reads up to `size` bytes, going on after interruptions; the error number when reading fails.
ssize_t ReadSome(int fd, char* buffer, std::size_t size)
{
    return RetryInterrupted([&] { return ::read(fd, buffer, size); });
}

}  // namespace

TFileReader::TFileReader(const std::string& path, bool regularOnly) : m_path(path), m_handle(-1)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw CannotOpenFile(path, errno);
    Refuse(path, status.st_mode, regularOnly);
    // Without waiting for a writer: a pipe that slipped in under the name is refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0)
        throw CannotOpenFile(path, errno);
    m_handle = fd;
    // The name may have been given to something else meanwhile.
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        throw CannotOpenFile(path, error);
    }
    try {
        Refuse(path, status.st_mode, regularOnly);
    } catch (...) {
        close(fd);
        throw;
    }
    m_regular = S_ISREG(status.st_mode);
    m_size = m_regular ? static_cast<std::uint64_t>(status.st_size) : 0;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TFileReader::~TFileReader()
{
    close(static_cast<int>(m_handle));
}

std::size_t TFileReader::Read(char* buffer, std::size_t size)
{
    const ssize_t count = ReadSome(static_cast<int>(m_handle), buffer, size);
    if (count < 0)
        throw CannotReadFile(m_path, errno);
    return static_cast<std::size_t>(count);
}

void TFileReader::Rewind()
{
    if (lseek(static_cast<int>(m_handle), 0, SEEK_SET) != 0)
        throw CannotReadFile(m_path, errno);
}

std::size_t ReadStandardInput(char* buffer, std::size_t size)
{
    const ssize_t count = ReadSome(STDIN_FILENO, buffer, size);
    if (count < 0)
        throw CannotReadStandardInput(errno);
    return static_cast<std::size_t>(count);
}

}  // namespace platform
