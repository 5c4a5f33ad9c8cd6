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

#include <filesystem>
#include <string>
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

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Creates or replaces a file with the content.
void WriteFile(const std::filesystem::path& path, std::string_view content);
// Reads a named pipe until `size` bytes came or `timeoutMs` passed; does not wait for a writer to
// open it, so a writer that never comes costs the timeout, not a hang.
std::string ReadPipe(const std::filesystem::path& pipe, size_t size, int timeoutMs = 10000);

}  // namespace testsupport
