// LoadDirectiveFile on Linux: what it refuses and why, and memory running out while it reads.

#include "generator/directiveread.h"

#include "platform/errors.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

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

TEST(DirectiveFile, RefusalsSayWhatIsWrongAndWhy)
{
    TempFolder folder;
    const std::string missing = folder / "missing.dyr";
    const std::string loop = folder / "loop.dyr";
    ASSERT_EQ(symlink("loop.dyr", loop.c_str()), 0);
    const std::string subfolder = folder / "folder.dyr";
    fs::create_directory(subfolder);
    const std::string plain = folder / "plain.dyr";
    WriteFile(plain, "[Sun]\r\n");
    const std::string pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string socketFile = folder / "socket.dyr";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketFile.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        bool regularOnly;
        std::string message;
    } cases[] = {
        {missing, false, "Cannot open file " + missing + ": no such file"},
        {folder / "none" / "a.dyr", false, "Cannot open file " + (folder / "none" / "a.dyr").string() + ": no such file"},
        {loop, false, "Cannot open file " + loop + ": too many symbolic links"},
        {subfolder, false, "Cannot open file " + subfolder + ": it is a folder"},
        {subfolder, true, "Cannot open file " + subfolder + ": it is a folder"},
        {plain + "/a.dyr", false, "Cannot open file " + plain + "/a.dyr: a part of its path is not a folder"},
        {socketFile, false, socketFile + " is a socket, not a file"},
        {socketFile, true, socketFile + " is a socket, not a file"},
        // Where only regular files are opened, a pipe or device is refused before it is opened:
        // the window must not wait for a writer that never comes.
        {pipe, true, pipe + " is a named pipe, not a file"},
        {"/dev/null", true, "/dev/null is a device, not a file"},
        {"/dev/loop0", true, "/dev/loop0 is a device, not a file"},
        // A regular file whose reading fails (no memory at address 0).
        {"/proc/self/mem", false, "Cannot read file /proc/self/mem: input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.regularOnly ? ", regular files only" : ""));
        if (c.path == "/dev/loop0" && !fs::is_block_file(c.path))
            continue;
        EXPECT_EQ(LoadMessage(c.path, c.regularOnly), c.message);
    }
    close(listener);

    // A file the user may not read.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    ChildOptions nobody;
    nobody.unprivileged = true;
    const ChildResult denied = RunChild(
        [&] {
            std::printf("%s", LoadMessage(plain).c_str());
            return 0;
        },
        nobody);
    EXPECT_TRUE(denied.Exited(0)) << denied.Describe();
    EXPECT_EQ(denied.out, "Cannot open file " + plain + ": permission denied");
}

TEST(DirectiveFile, MemoryRunningOutWhileStepsStreamInNamesTheStream)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space";
#endif
    // Steps streaming in without end, under an address space 64 MiB larger than the process:
    // the memory runs out while the steps are read.
    ChildOptions limited;
    limited.limits = {{RLIMIT_AS, MappedBytes() + (64 << 20)}};
    const ChildResult result = RunChild(
        [] {
            const std::string line = "0,500000000 0,000000000\n";
            bool first = true;
            try {
                ReadDirective(
                    "stream.dyr",
                    [&](char* buffer, size_t size) {
                        size_t filled = 0;
                        if (std::exchange(first, false))
                            filled = std::string_view("[Sun]\n").copy(buffer, size);
                        for (; filled + line.size() <= size; filled += line.size())
                            line.copy(buffer + filled, line.size());
                        return filled;
                    },
                    ',');
            } catch (const platform::EOutOfMemory& error) {
                std::printf("%s", error.what());
                return 0;
            }
            return 1;
        },
        limited);
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.out, "Out of memory reading stream.dyr");
}

}  // namespace
