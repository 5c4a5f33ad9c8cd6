#pragma once
// Files for tests: a temporary folder that removes itself with everything in it, and reading or
// writing a whole file at once.
//
//   TempFolder folder;                 // /tmp/lumidor-XXXXXX, gone when `folder` is
//   WriteFile(folder / "a.dyr", "old");
//   EXPECT_EQ(ReadFile(folder / "a.dyr"), "old");
//   EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.dyr"});
//   const std::string text = ReadPipe(folder / "fifo", 10207);
//   InFolder in(folder);               // the process works in `folder` until `in` is gone

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }
    operator const std::filesystem::path&() const { return m_path; }

    // The names in the folder itself, sorted (hidden ones too).
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path m_path;
};

// Makes `folder` the process's current folder for as long as it lives, then goes back to the
// folder that was current before (even if the test changed it again meanwhile).
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// A path as the programs take it, in UTF-8 (with "\\" between its parts on Windows).
std::string PathText(const std::filesystem::path& path);
// Makes the file `size` bytes long without writing them (a sparse file where the disk allows);
// raises std::runtime_error when it cannot.
void ResizeFile(const std::filesystem::path& path, std::uint64_t size);
// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Creates or replaces a file with the content.
void WriteFile(const std::filesystem::path& path, std::string_view content);
// The system's cache of a file's pages, seen without reading any: how many of its pages it holds
// and how many the file has.
struct CachedPages {
    size_t cached = 0, total = 0;
    bool All() const { return cached == total; }
};
CachedPages InCache(const std::filesystem::path& file);
// Writes out the file's pages and drops them from the cache. False when they are still there (a
// file system kept in memory, tmpfs, keeps them).
bool DropFromCache(const std::filesystem::path& file);
// Reads a named pipe until `size` bytes came or `timeoutMs` passed; does not wait for a writer to
// open it, so a writer that never comes costs the timeout, not a hang.
std::string ReadPipe(const std::filesystem::path& pipe, size_t size, int timeoutMs = 10000);

// A reader of a named pipe that opens it at once and then takes nothing, as a program that hangs
// would, until ReadAll is called. Should a writer wait for it with no way out, it starts reading
// by itself after `rescueAfterMs`, so that the test ends with a failure instead of hanging, and
// Rescued() tells.
//
//   StalledReader reader(folder / "pipe");
//   ... a save to the pipe, which fills it and then waits ...
//   ASSERT_TRUE(QTest::qWaitFor([&] { return reader.Waiting() > 0; }));
class StalledReader {
public:
    explicit StalledReader(const std::filesystem::path& pipe, int rescueAfterMs = 20000);
    ~StalledReader();
    StalledReader(const StalledReader&) = delete;
    StalledReader& operator=(const StalledReader&) = delete;

    // Bytes written into the pipe and not yet read.
    int Waiting() const;
    // Reads until the writer closes the pipe (at most 30 s); everything that came.
    std::string ReadAll();
    bool Rescued() const { return m_rescued; }

private:
    void Run(int rescueAfterMs);

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_go = false, m_done = false;
    std::atomic<bool> m_rescued{false}, m_stop{false};
    std::string m_text;
    std::thread m_thread;
};

}  // namespace testsupport
