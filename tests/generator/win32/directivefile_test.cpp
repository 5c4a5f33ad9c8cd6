// LoadDirectiveFile on Windows: what it refuses and why, and what it reads that is no file on a
// disk (a device, a pipe) where it is not told to take regular files only.

#include "generator/directive.h"
#include "generator/directiveread.h"

#include "platform/errors.h"

#include "files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// What LoadDirectiveFile says of a file it does not read; "read" when it reads it.
std::string LoadMessage(const std::string& path, bool regularOnly = false)
{
    try {
        LoadDirectiveFile(path, ',', regularOnly);
    } catch (const platform::Exception& error) {
        return error.what();
    }
    return "read";
}

const std::string Directive = "[Sun]\r\n0,500000000 0,000000000\r\n[Sensor]\r\n0,250000000 -0,750000000\r\n";

// The server end of a named pipe of this process, which writes `content` to the one client that
// comes and then closes.
class PipeWriter {
public:
    explicit PipeWriter(std::string content)
        : name(L"\\\\.\\pipe\\lumidor-" + std::to_wstring(GetCurrentProcessId())),
          server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 0, 0,
                                  nullptr)),
          writer([this, content] {
              if (ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                  DWORD written;
                  WriteFile(server, content.data(), DWORD(content.size()), &written, nullptr);
                  FlushFileBuffers(server);
              }
              CloseHandle(server);
          })
    {
    }
    ~PipeWriter()
    {
        // A writer no client came to is let go through a client of its own.
        CloseHandle(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        writer.join();
    }
    std::string Name() const { return PathText(fs::path(name)); }

private:
    std::wstring name;
    HANDLE server;
    std::thread writer;
};

TEST(DirectiveFile, RefusalsSayWhatIsWrongAndWhy)
{
    TempFolder folder;
    const std::string missing = PathText(folder / "missing.dyr");
    const std::string inMissing = PathText(folder / "none" / "a.dyr");
    const std::string subfolder = PathText(folder / "folder.dyr");
    fs::create_directory(folder / "folder.dyr");
    const std::string held = PathText(folder / "held.dyr");
    WriteFile(folder / "held.dyr", Directive);
    // Another program has the file open and lets nobody else read it.
    const HANDLE holder = CreateFileW((folder / "held.dyr").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    PipeWriter pipe(Directive);

    struct Case {
        std::string path;
        bool regularOnly;
        std::string message;
    } cases[] = {
        {missing, false, "Cannot open file " + missing + ": no such file"},
        {inMissing, false, "Cannot open file " + inMissing + ": no such file"},
        {subfolder, false, "Cannot open file " + subfolder + ": it is a folder"},
        {subfolder, true, "Cannot open file " + subfolder + ": it is a folder"},
        {held, false, "Cannot open file " + held + ": permission denied"},
        // Where only regular files are opened, a pipe or device is refused before it is opened.
        {pipe.Name(), true, pipe.Name() + " is a named pipe, not a file"},
        {"NUL", true, "NUL is a device, not a file"},
        {"\\\\.\\NUL", true, "\\\\.\\NUL is a device, not a file"},
        // Otherwise it is read: the null device holds nothing.
        {"NUL", false, "NUL, line 1: expected \"[Sun]\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.regularOnly ? ", regular files only" : ""));
        EXPECT_EQ(LoadMessage(c.path, c.regularOnly), c.message);
    }
    CloseHandle(holder);
    EXPECT_EQ(LoadMessage(held), "read");
}

TEST(DirectiveFile, APipeIsReadToItsEnd)
{
    TLicz scan;
    GenerateScan(scan, {"20", "-80", "80", "10", "0", "180"}, ',');
    const std::string text = DirectiveText(scan, scan, ',');
    PipeWriter pipe(text);
    const TScheme scheme = LoadDirectiveFile(pipe.Name(), ',');
    EXPECT_EQ(DirectiveText(scheme.SunScan, scheme.SensorScan, ','), text);
}

}  // namespace
