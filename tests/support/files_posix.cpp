// The parts of the test files that need the system: the temporary folder's making, the page
// cache, named pipes.
#include "files.h"

#include <algorithm>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder()
{
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string,
    // which afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / "lumidor-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

CachedPages InCache(const fs::path& file)
{
    CachedPages pages;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return pages;
    struct stat info;
    // An empty file stays at 0 of 0 pages: mmap refuses a length of zero.
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const size_t size = static_cast<size_t>(info.st_size);
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounded up, so that a partly filled last page counts: with pages of 4096 bytes, 5000
        // bytes give 9095 / 4096 = 2.
        pages.total = (size + page - 1) / page;
        // Mapped, not touched: mincore tells which pages the cache holds.
        void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            std::vector<unsigned char> resident(pages.total);
            // mincore fills one byte per page and defines only its lowest bit, hence the mask when
            // counting.
            if (mincore(map, size, resident.data()) == 0)
                pages.cached = static_cast<size_t>(
                    std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
            munmap(map, size);
        }
    }
    close(fd);
    return pages;
}

bool DropFromCache(const fs::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel does not discard dirty pages on this advice, so they are written out first. The
    // advice is only a hint, which is why the result comes from counting the pages again.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    return InCache(file).cached == 0;
}

std::string ReadPipe(const fs::path& pipe, size_t size, int timeoutMs)
{
    std::string text;
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text.size() < size && std::chrono::steady_clock::now() < until) {
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Both 0 (no writer has the pipe open) and -1 (open but empty) mean try again, so only the
        // size or the deadline ends the loop. The last read may bring more than `size` asked for.
        if (n > 0)
            text.append(buffer, size_t(n));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
    return text;
}

StalledReader::StalledReader(const fs::path& pipe, int rescueAfterMs)
    : m_fd(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    m_thread = std::thread([this, rescueAfterMs] { Run(rescueAfterMs); });
}

StalledReader::~StalledReader()
{
    // Set before the wake-up, so that Run, once released, skips its reading loop.
    m_stop = true;
    {
        // Changing m_go under the mutex keeps the wake-up from falling between Run's check of it
        // and its going to sleep.
        const std::lock_guard lock(m_mutex);
        m_go = true;
    }
    m_wake.notify_all();
    // The thread uses m_fd until it ends, so it is joined before the descriptor is closed.
    m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

int StalledReader::Waiting() const
{
    int waiting = 0;
    return m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

std::string StalledReader::ReadAll()
{
    std::unique_lock lock(m_mutex);
    m_go = true;
    m_wake.notify_all();
    // Waiting releases the mutex, which Run needs to hand over its text. After a timeout the
    // result is empty, since Run stores the text only at its end.
    m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; });
    return m_text;
}

void StalledReader::Run(int rescueAfterMs)
{
    {
        std::unique_lock lock(m_mutex);
        // False means the time ran out with m_go still unset; a call of ReadAll or the destructor
        // in time leaves m_rescued alone.
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(rescueAfterMs), [this] { return m_go; }))
            m_rescued = true;
    }
    std::string text;
    while (m_fd >= 0 && !m_stop) {
        char buffer[65536];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, size_t(n));
        } else if (n == 0) {
            break;  // the writer closed the pipe
        } else {
            // The wait is cut to 100 ms, so that m_stop is noticed soon even if nothing more
            // arrives.
            pollfd readable{m_fd, POLLIN, 0};
            ::poll(&readable, 1, 100);
        }
    }
    const std::lock_guard lock(m_mutex);
    m_text = std::move(text);
    m_done = true;
    m_wake.notify_all();
}

void ResizeFile(const fs::path& path, std::uint64_t size)
{
    // truncate does not create a file, so a missing one raises the error too.
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot resize " + path.string());
}

}  // namespace testsupport
