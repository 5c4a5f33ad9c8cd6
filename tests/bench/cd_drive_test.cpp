// The simulated CD drive: it serves the folder as it is and never changes it, takes a drive's
// time (streaming for a read that continues the last one, a seek for any other), and leaves no
// mount behind however it ends. Needs root and /dev/fuse (to mount); elsewhere it is skipped.

#include "child.h"
#include "files.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::ChildProcess;
using testsupport::ChildResult;
using testsupport::RunProgram;
using testsupport::StartProgram;
using testsupport::TempFolder;
using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;

namespace {

bool Mounted(const fs::path& point)
{
    struct stat inside, parent;
    return stat(point.c_str(), &inside) == 0 && stat(point.parent_path().c_str(), &parent) == 0 &&
           inside.st_dev != parent.st_dev;
}

std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 2654435761u) >> 13);
    return text;
}

// A folder served by the drive (started in the foreground as a child) at `Disc`.
class Drive : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "mounting the drive needs root and /dev/fuse";
        fs::create_directories(Source / "folder");
        fs::create_directory(Disc);
    }
    void TearDown() override
    {
        if (Mounted(Disc))
            umount2(Disc.c_str(), MNT_DETACH);
    }

    ChildProcess StartDrive(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> args = options;
        args.insert(args.begin(), "--foreground");
        args.push_back(Source.string());
        args.push_back(Disc.string());
        ChildOptions childOptions;
        childOptions.timeout = std::chrono::seconds(120);
        ChildProcess drive = StartProgram(CD_DRIVE, args, childOptions);
        EXPECT_TRUE(WaitFor([&] { return Mounted(Disc); })) << "the drive did not mount";
        return drive;
    }

    // Seconds taken by `read`.
    static double Time(const std::function<void()>& read)
    {
        const auto start = Clock::now();
        read();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    TempFolder Temp;
    const fs::path Source = Temp / "source", Disc = Temp / "disc";
};

TEST_F(Drive, ServesTheFolderAsItIsAndRefusesEveryChange)
{
    const std::string content = Pattern(300000);
    testsupport::WriteFile(Source / "folder/Zażółć.bin", content);
    testsupport::WriteFile(Source / "empty", "");
    fs::create_symlink("folder/Zażółć.bin", Source / "link");
    fs::permissions(Source / "folder/Zażółć.bin", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ChildProcess drive = StartDrive();

    EXPECT_EQ(testsupport::ReadFile(Disc / "folder/Zażółć.bin"), content);
    EXPECT_EQ(testsupport::ReadFile(Disc / "link"), content);
    EXPECT_EQ(fs::read_symlink(Disc / "link"), "folder/Zażółć.bin");
    EXPECT_EQ(fs::file_size(Disc / "empty"), 0u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Disc))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty", "folder", "link"}));
    // The program keeps its run bits; nothing can be written.
    const fs::perms perms = fs::status(Disc / "folder/Zażółć.bin").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(perms & fs::perms::all & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);

    const struct {
        const char* what;
        std::function<int()> change;
    } changes[] = {
        {"open for writing", [&] { return open((Disc / "empty").c_str(), O_WRONLY); }},
        {"create", [&] { return open((Disc / "new").c_str(), O_WRONLY | O_CREAT, 0644); }},
        {"remove", [&] { return unlink((Disc / "empty").c_str()); }},
        {"rename", [&] { return rename((Disc / "empty").c_str(), (Disc / "folder/empty").c_str()); }},
        {"make a folder", [&] { return mkdir((Disc / "new").c_str(), 0755); }},
        {"change the mode", [&] { return chmod((Disc / "empty").c_str(), 0777); }},
    };
    for (const auto& c : changes) {
        errno = 0;
        EXPECT_EQ(c.change(), -1) << c.what;
        EXPECT_EQ(errno, EROFS) << c.what;
    }
    EXPECT_EQ(testsupport::ReadFile(Source / "empty"), "");
    EXPECT_TRUE(fs::exists(Source / "empty"));
    EXPECT_FALSE(fs::exists(Source / "new"));
    kill(drive.Pid(), SIGTERM);
    EXPECT_TRUE(drive.Wait().Exited(0));
}

// At 4 MB/s with 0.5 s a seek: 2 MB read straight through take 0.5 s and one seek (and one for
// the folder's record), not a seek for each of the kernel's requests; four reads at scattered
// places take a seek each.
TEST_F(Drive, StreamsAReadThatContinuesTheLastAndSeeksForAnyOther)
{
    const std::string content = Pattern(2000000);
    testsupport::WriteFile(Source / "straight", content);
    testsupport::WriteFile(Source / "scattered", content);
    ChildProcess drive = StartDrive({"--rate", "4", "--seek", "500"});

    std::string read;
    const double straight = Time([&] { read = testsupport::ReadFile(Disc / "straight"); });
    EXPECT_EQ(read, content);
    EXPECT_GE(straight, 0.5);
    EXPECT_LT(straight, 4.0) << "a seek for each request would take 8 s";

    const int fd = open((Disc / "scattered").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const double scattered = Time([&] {
        for (const off_t offset : {1500000, 100000, 1000000, 600000}) {
            char byte = 0;
            ASSERT_EQ(pread(fd, &byte, 1, offset), 1);
            EXPECT_EQ(byte, content[static_cast<size_t>(offset)]);
        }
    });
    close(fd);
    EXPECT_GE(scattered, 4 * 0.5);

    // Whether a file read once is served again from the kernel's cache is the kernel's choice
    // (it may drop a FUSE file's pages when the file is opened again), not the drive's: it is
    // not timed here.

    kill(drive.Pid(), SIGTERM);
    const ChildResult ended = drive.Wait();
    EXPECT_TRUE(ended.Exited(0)) << ended.Describe();
    // The drive's report: 2 MB straight, four requests of at most the kernel's read-ahead, the
    // folder's record; and a seek for each but the straight read's continuations.
    double megabytes = 0;
    unsigned long long reads = 0, seeks = 0;
    ASSERT_EQ(std::sscanf(ended.err.c_str(), "cd_drive: read %lf MB in %llu reads with %llu seeks", &megabytes,
                          &reads, &seeks),
              3)
        << ended.err;
    EXPECT_GE(megabytes, 2.0);
    EXPECT_LT(megabytes, 3.0);
    // The kernel may split its read-ahead out of order now and then: a seek or two more.
    EXPECT_GE(seeks, 6u) << ended.err;
    EXPECT_LE(seeks, 8u) << ended.err;
}

// Knowing where the files lie on the disc (--layout), the drive streams on from one file into
// the next one laid out after it, across the padding of the first one's last sector; the same
// files read in the other order cost a seek each.
TEST_F(Drive, StreamsOnIntoTheNextFileOfTheLayout)
{
    testsupport::WriteFile(Source / "folder/first", Pattern(5000));
    testsupport::WriteFile(Source / "folder/second", Pattern(3000));
    testsupport::WriteFile(Source / "folder/apart", Pattern(3000));
    testsupport::WriteFile(Temp / "layout", "2048000 /folder/first\n2054144 /folder/second\n4096000 /folder/apart\n");
    ChildProcess drive = StartDrive({"--layout", (Temp / "layout").string(), "--log", (Temp / "reads").string()});
    for (const char* name : {"first", "second", "apart", "first"})
        testsupport::ReadFile(Disc / "folder" / name);
    umount2(Disc.c_str(), MNT_DETACH);
    const ChildResult ended = drive.Wait();
    EXPECT_TRUE(ended.Exited(0)) << ended.Describe();
    // The folders' records, then "first" from a seek and "second" straight after it; "apart" is a
    // seek away, and "first" again comes from the cache.
    std::ifstream log(Temp / "reads");
    std::string path, seek, seeks;
    long long offset;
    size_t length;
    while (log >> path >> offset >> length >> seek)
        if (path.rfind("/folder/", 0) == 0 && path.back() != '/')
            seeks += path.substr(8) + (seek == "seek" ? "+seek " : " ");
    EXPECT_EQ(seeks, "first+seek second apart+seek ") << testsupport::ReadFile(Temp / "reads");
}

// However the drive ends, the disc is unmounted with it; and unmounting the disc ends the drive.
TEST_F(Drive, LeavesNoMountHoweverItEnds)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL, 0}) {
        ChildProcess drive = StartDrive();
        ASSERT_TRUE(Mounted(Disc));
        if (signal)
            kill(drive.Pid(), signal);
        else
            ASSERT_EQ(umount(Disc.c_str()), 0) << std::strerror(errno);
        const ChildResult ended = drive.Wait();
        if (signal == SIGKILL)
            EXPECT_TRUE(ended.Signalled(SIGKILL)) << ended.Describe();
        else
            EXPECT_TRUE(ended.Exited(0)) << "signal " << signal << ": " << ended.Describe();
        EXPECT_TRUE(WaitFor([&] { return !Mounted(Disc); })) << "signal " << signal;
    }
}

// Without --foreground the command returns once the disc is mounted and the drive stays.
TEST_F(Drive, ReturnsOnceMountedWhenRunInTheBackground)
{
    testsupport::WriteFile(Source / "file", "content");
    const ChildResult started = RunProgram(CD_DRIVE, {Source.string(), Disc.string()});
    ASSERT_TRUE(started.Exited(0)) << started.Describe();
    EXPECT_TRUE(Mounted(Disc));
    EXPECT_EQ(testsupport::ReadFile(Disc / "file"), "content");
    EXPECT_EQ(umount(Disc.c_str()), 0);
    EXPECT_FALSE(Mounted(Disc));
}

TEST_F(Drive, RefusesWhatItCannotServe)
{
    testsupport::WriteFile(Temp / "file", "content");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{(Temp / "missing").string(), Disc.string()}, 1, "is not a folder"},
        {{(Temp / "file").string(), Disc.string()}, 1, "is not a folder"},
        {{Source.string()}, 2, "usage:"},
        {{"--rate", "0", Source.string(), Disc.string()}, 2, "usage:"},
        {{"--seek", "x", Source.string(), Disc.string()}, 2, "usage:"},
        {{"--layout", (Temp / "file").string(), Source.string(), Disc.string()}, 1, "no layout in"},
    };
    for (const auto& c : cases) {
        const ChildResult result = RunProgram(CD_DRIVE, c.args);
        EXPECT_TRUE(result.Exited(c.status)) << c.args[0] << ": " << result.Describe();
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(Mounted(Disc));
    }
}

}  // namespace
