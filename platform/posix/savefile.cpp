#include "platform/savefile.h"

#include "platform/errors.h"
#include "platform/pathnames.h"
#include "platform/posix/interrupted.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace platform {
namespace {

void StopIfCancelled(const TSaveCancel* cancel)
{
    if (cancel && cancel->Cancelled())
        throw ESaveCancelled();
}

// Waits until the descriptor takes more bytes, or the save is cancelled.
void WaitForRoom(int fd, const TSaveCancel* cancel)
{
    pollfd waited[2] = {{fd, POLLOUT, 0}, {cancel ? cancel->Descriptor() : -1, POLLIN, 0}};
    RetryInterrupted([&] { return ::poll(waited, 2, -1); });
    StopIfCancelled(cancel);
}

// Writes everything, resuming after interrupted or partial writes; a descriptor that takes no
// more for now (a full pipe without blocking) is waited for. False when a write fails.
bool WriteAll(int fd, std::string_view data, const TSaveCancel* cancel)
{
    while (!data.empty()) {
        StopIfCancelled(cancel);
        const ssize_t written = RetryInterrupted([&] { return ::write(fd, data.data(), data.size()); });
        if (written < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                WaitForRoom(fd, cancel);
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Passes the content to the file in large writes; raises EWriteError when one fails.
void WriteContent(int fd, const TContent& content, const TSaveCancel* cancel)
{
    constexpr size_t Capacity = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[Capacity]);
    size_t used = 0;
    auto flush = [&] {
        if (!WriteAll(fd, {buffer.get(), used}, cancel))
            WriteFailed();
        used = 0;
    };
    content([&](std::string_view piece) {
        StopIfCancelled(cancel);
        if (used + piece.size() > Capacity)
            flush();
        if (piece.size() >= Capacity) {
            if (!WriteAll(fd, piece, cancel))
                WriteFailed();
            return;
        }
        piece.copy(buffer.get() + used, piece.size());
        used += piece.size();
    });
    flush();
}

// The content's size in bytes, found by producing it once without writing it anywhere.
std::uint64_t ContentSize(const TContent& content, const TSaveCancel* cancel)
{
    std::uint64_t size = 0;
    content([&](std::string_view piece) {
        StopIfCancelled(cancel);
        size += piece.size();
    });
    return size;
}

// Opens an existing target for writing in place. With FailWithoutReader, a pipe nobody reads
// fails at once instead of waiting; writes then block as usual, unless `keepNonBlocking`.
int OpenInPlace(const std::string& path, const std::string& target, TPipeWait pipeWait,
                bool keepNonBlocking = false)
{
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY |
                      (pipeWait == TPipeWait::FailWithoutReader ? O_NONBLOCK : 0);
    const int fd = RetryInterrupted([&] { return ::open(target.c_str(), flags); });
    if (fd < 0)
        CannotCreate(path);
    const int status = ::fcntl(fd, F_GETFL);
    if (bool(flags & O_NONBLOCK) != keepNonBlocking &&
        (status < 0 || ::fcntl(fd, F_SETFL, keepNonBlocking ? status | O_NONBLOCK : status & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        CannotCreate(path);
    }
    return fd;
}

void Close(int fd)
{
    if (::close(fd) != 0)
        WriteFailed();
}

// While it lives, a pipe whose reader goes away fails the write (EPIPE, "Stream write error")
// instead of ending the program with SIGPIPE: the calling thread blocks the signal, and one
// raised meanwhile is taken back before it is unblocked.
class TPipeSignalBlock {
public:
    TPipeSignalBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
        sigset_t pending;
        m_wasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    }
    ~TPipeSignalBlock()
    {
        sigset_t pending;
        if (!m_wasPending && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            const timespec now{};
            ::sigtimedwait(&m_pipe, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    TPipeSignalBlock(const TPipeSignalBlock&) = delete;
    TPipeSignalBlock& operator=(const TPipeSignalBlock&) = delete;

private:
    sigset_t m_pipe, m_old;
    bool m_wasPending;
};

// A device or a pipe: the content goes straight in. A save that may be cancelled writes without
// blocking, so that a reader who takes nothing cannot hold it.
void WriteStream(const std::string& path, const std::string& target, const TContent& content,
                 TPipeWait pipeWait, const TSaveCancel* cancel)
{
    const TPipeSignalBlock pipeSignal;
    const int fd = OpenInPlace(path, target, pipeWait, cancel != nullptr);
    try {
        WriteContent(fd, content, cancel);
    } catch (...) {
        ::close(fd);
        throw;
    }
    Close(fd);
}

// An existing regular file rewritten under its own name (its other hard links see the new
// content). The whole new size is reserved beyond the old content first, so that a full disk
// fails before the old content is touched; then the content is written and the file trimmed.
void WriteInPlace(const std::string& path, const std::string& target, const TContent& content,
                  const TSaveCancel* cancel)
{
    // Produced once before the file is opened: an error of the content itself also comes here.
    const std::uint64_t size = ContentSize(content, cancel);
    if (size > std::uint64_t(std::numeric_limits<off_t>::max()))
        WriteFailed();
    const int fd = OpenInPlace(path, target, TPipeWait::WaitForReader);
    try {
        const int reserved =
            size ? RetryInterrupted([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)); }) : 0;
        // A file system that cannot reserve space gets the content written as it is.
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            WriteFailed();
        // The last moment to stop: from here on the old content is overwritten.
        StopIfCancelled(cancel);
        WriteContent(fd, content, nullptr);
        if (::ftruncate(fd, off_t(size)) != 0 || ::fdatasync(fd) != 0)
            WriteFailed();
    } catch (...) {
        ::close(fd);
        throw;
    }
    Close(fd);
}

// The temporary file being written, for the signal handler below; set only while it exists.
char g_temporary[PATH_MAX + 1];
volatile std::sig_atomic_t g_hasTemporary = 0;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void RemoveTemporaryFile() noexcept
{
    if (g_hasTemporary)
        ::unlink(g_temporary);
}

namespace {

// An interrupt, terminate or hang-up during the save: the temporary file goes, then the process
// ends as the signal says (the signal, raised again with its default action, is delivered as
// soon as this handler returns).
extern "C" void RemoveTemporaryAndEnd(int signal)
{
    RemoveTemporaryFile();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

// While it lives, the ending signals that would end the process outright remove the temporary
// file first. Signals the program ignores or handles itself are left as they are.
class TTemporaryGuard {
public:
    TTemporaryGuard()
    {
        for (size_t i = 0; i < std::size(EndingSignals); ++i) {
            struct sigaction handler {};
            handler.sa_handler = RemoveTemporaryAndEnd;
            sigemptyset(&handler.sa_mask);
            for (int other : EndingSignals)
                sigaddset(&handler.sa_mask, other);
            struct sigaction old {};
            m_installed[i] = ::sigaction(EndingSignals[i], nullptr, &old) == 0 &&
                             old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO) &&
                             ::sigaction(EndingSignals[i], &handler, nullptr) == 0;
        }
    }
    ~TTemporaryGuard()
    {
        Forget();
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            if (m_installed[i])
                ::sigaction(EndingSignals[i], &standard, nullptr);
    }
    TTemporaryGuard(const TTemporaryGuard&) = delete;
    TTemporaryGuard& operator=(const TTemporaryGuard&) = delete;

    void Remember(const std::string& temporary)
    {
        if (temporary.size() >= sizeof g_temporary)
            return;
        std::memcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_hasTemporary = 1;
    }
    void Forget()
    {
        g_hasTemporary = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }

private:
    bool m_installed[std::size(EndingSignals)] = {};
};

// The hidden temporary file's name: "." NAME suffix, NAME cut so that the whole is at most
// `longest` bytes.
std::string TemporaryName(const std::string& name, const std::string& suffix, size_t longest)
{
    const size_t room = longest > suffix.size() + 1 ? longest - suffix.size() - 1 : 0;
    // Cut before a character's continuation bytes, so that the name stays readable text.
    const size_t kept = CharacterStart(name, std::min(name.size(), room));
    return "." + name.substr(0, kept) + suffix;
}

// The longest name the folder takes, in bytes.
size_t LongestName(const std::string& folder)
{
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : NAME_MAX;
}

// Creates a new, empty file beside the target, with the given permissions (the process's umask
// applies), and has the guard remember it. Returns its descriptor, or -1.
int CreateTemporary(const std::string& target, mode_t mode, TTemporaryGuard& guard,
                    std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = ExtractFilePath(target);
    const std::string name = ExtractFileName(target);
    const size_t longest = LongestName(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process number and the counter keep the name unique, however short NAME becomes.
        temporary = folder + TemporaryName(name, "." + std::to_string(::getpid()) + "." +
                                                     std::to_string(counter++) + ".tmp",
                                           longest);
        // Remembered before it exists, so that no signal finds the file made but not known.
        // (A file of that name already there can only be a leftover of an earlier process
        // with this process number.)
        guard.Remember(temporary);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        const int error = errno;
        guard.Forget();
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

// The file a path names once every symbolic link is followed: the existing file, or where a
// dangling link says a file is to be. A loop of links cannot be created.
std::string Target(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    if (errno == ELOOP)
        CannotCreate(path);
    // Missing: the path itself, or the end of a chain of links that names no file yet.
    std::string target = path;
    for (int links = 0;; ++links) {
        if (links == 40)  // the system's own limit of links in a row
            CannotCreate(path);
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0) {
            if (errno == ELOOP)
                CannotCreate(path);
            return target;  // not a link (or no such file): a new file goes here
        }
        if (size_t(length) == sizeof link)
            CannotCreate(path);
        const std::string named(link, size_t(length));
        target = named.front() == '/' ? named : ExtractFilePath(target) + named;
    }
}

}  // namespace

TSaveCancel::TSaveCancel() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw Exception("Too many open files");
}

TSaveCancel::~TSaveCancel()
{
    ::close(m_fd);
}

void TSaveCancel::Cancel() noexcept
{
    m_cancelled.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    (void)!::write(m_fd, &one, sizeof one);
}

void SaveToFile(const std::string& path, const TContent& content, TPipeWait pipeWait,
                const TSaveCancel* cancel)
{
    StopIfCancelled(cancel);
    const std::string target = Target(path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno == ELOOP)
        CannotCreate(path);
    if (exists && S_ISDIR(old.st_mode))
        CannotCreate(path);
    if (exists && !S_ISREG(old.st_mode))
        return WriteStream(path, target, content, pipeWait, cancel);
    // The old file's write permission still guards it, as it would for a file written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        CannotCreate(path);
    // Replacing the file would part it from its other names.
    if (exists && old.st_nlink > 1)
        return WriteInPlace(path, target, content, cancel);

    TTemporaryGuard guard;
    std::string temporary;
    const int fd = CreateTemporary(target, exists ? (old.st_mode & 07777) : 0666, guard, temporary);
    if (fd < 0) {
        if (exists)  // a writable file in a folder that takes no new files
            return WriteInPlace(path, target, content, cancel);
        CannotCreate(path);
    }
    if (exists) {
        // The replacement keeps the old file's owner and group where the process may set them
        // (root may; others may keep a group they belong to), then its permissions, whatever
        // the umask (a change of owner clears the set-user-ID bits, so they come after).
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)::fchown(fd, uid_t(-1), old.st_gid);
        }
        (void)::fchmod(fd, old.st_mode & 07777);
    }

    try {
        WriteContent(fd, content, cancel);
        if (::fdatasync(fd) != 0)
            WriteFailed();
        StopIfCancelled(cancel);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        WriteFailed();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        CannotCreate(path);
    }
}

void SaveToFile(const std::string& path, std::string_view data, TPipeWait pipeWait,
                const TSaveCancel* cancel)
{
    SaveToFile(path, [data](const TWriteFunction& write) { write(data); }, pipeWait, cancel);
}

void WriteToStream(int fd, const TContent& content)
{
    const TPipeSignalBlock pipeSignal;
    WriteContent(fd, content, nullptr);
}

}  // namespace platform
