/*
 * Checks how platform::SaveToFile creates, replaces and refuses files on a POSIX system. The
 * fixture gives each test a new folder under /tmp and clears it afterwards; the tests save into
 * it, read the bytes back and list the folder to catch leftovers. Attempts that need an ordinary
 * user or a file size limit run in a forked child, because neither change could simply be undone
 * in the test process. The child reports through its exit code, and the parent then inspects the
 * files.
 */
#include "platform/savefile.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class SaveToFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/savefile-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // The mount goes first: remove_all cannot delete a folder that is still a mount point.
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
        // Deleting entries takes write and search permission on the folder. Just the top folder is
        // reopened here, so a test that seals a subfolder has to reopen it itself.
        fs::permissions(folder, fs::perms::all);
        fs::remove_all(folder);
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        // A missing file and an empty one both come out as "", so a test that must tell them apart
        // also checks Entries() or fs::exists.
        content << in.rdbuf();
        return content.str();
    }
    static void Write(const fs::path& path, const std::string& content)
    {
        // The unnamed stream closes at the end of this statement, so the content is in the file
        // before the next step of the test.
        std::ofstream(path, std::ios::binary) << content;
    }
    // The folder's entries, to see that no temporary file is left behind.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        // directory_iterator promises no order; sorting lets tests compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Passes on the exact error type and text. An exception of another type leaves the helper and
    // fails the test.
    void ExpectCannotCreate(const std::string& path)
    {
        try {
            platform::SaveToFile(path, "new text");
            ADD_FAILURE() << "no error";
        } catch (const platform::EFCreateError& error) {
            EXPECT_EQ(error.what(), "Cannot create file " + path);
        }
    }

    fs::path folder;
    bool mounted = false;
};

TEST_F(SaveToFileTest, CreatesAndReplacesFiles)
{
    const fs::path file = folder / "a.dyr";
    platform::SaveToFile(file, "first\r\n");
    EXPECT_EQ(Read(file), "first\r\n");
    // The mask can be read through umask only by setting it, hence the second call that puts it
    // back. With a mask of 022 a new file must get 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));

    // With a mask of 022 a new file would get 0644, so finding 0640 after the second save shows
    // that the mode of the replaced file was kept.
    fs::permissions(file, static_cast<fs::perms>(0640));
    platform::SaveToFile(file, "second");
    EXPECT_EQ(Read(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

TEST_F(SaveToFileTest, ThroughALinkReplacesTheLinkedFile)
{
    Write(folder / "real.dyr", "old");
    // The relative target is resolved from the link's own folder, not from the working directory.
    fs::create_symlink("real.dyr", folder / "link.dyr");
    platform::SaveToFile(folder / "link.dyr", "new");
    // Renaming a new file over the link's name would turn the link into a plain file and leave
    // "old" in real.dyr.
    EXPECT_TRUE(fs::is_symlink(folder / "link.dyr"));
    EXPECT_EQ(Read(folder / "real.dyr"), "new");
}

TEST_F(SaveToFileTest, FilesThatCannotBeCreated)
{
    ExpectCannotCreate(folder / "missing" / "a.dyr");

    // A folder already holds the name: the save must fail without touching what is inside and
    // without leaving a temporary file beside it.
    fs::create_directory(folder / "taken.dyr");
    Write(folder / "taken.dyr" / "inside", "kept");
    ExpectCannotCreate(folder / "taken.dyr");
    EXPECT_EQ(Read(folder / "taken.dyr" / "inside"), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.dyr"});
}

TEST_F(SaveToFileTest, ReadOnlyFileOrFolderIsLeftAlone)
{
    // Root may write anywhere, so the attempt runs in a child process as an ordinary user.
    Write(folder / "locked.dyr", "old");
    fs::create_directory(folder / "sealed");
    Write(folder / "sealed" / "a.dyr", "old");
    Write(folder / "sealed" / "open.dyr", "old");
    fs::permissions(folder / "sealed" / "open.dyr", static_cast<fs::perms>(0666));
    // The folder around locked.dyr stays writable, so a rename over the file would succeed; the
    // refusal has to come from the file's own mode.
    fs::permissions(folder / "locked.dyr", static_cast<fs::perms>(0444));
    fs::permissions(folder / "sealed", static_cast<fs::perms>(0555));
    // mkdtemp makes the folder with mode 0700, which would keep the child's other user from
    // reaching any path in it.
    fs::permissions(folder, static_cast<fs::perms>(0777));

    for (const fs::path& path : {folder / "locked.dyr", folder / "sealed" / "a.dyr",
                                 folder / "sealed" / "b.dyr"}) {
        SCOPED_TRACE(path);
        const pid_t child = fork();
        if (child == 0) {
            // The group changes first, since a process that has given up root may no longer change
            // it.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            try {
                platform::SaveToFile(path, "new");
            } catch (const platform::EFCreateError& error) {
                // Exit codes: 0 the expected error, 1 another text, 2 another exception, 3 the
                // user could not be changed, 4 no error. _exit ends the child without running the
                // fixture's clean-up or flushing output buffers copied from the parent.
                _exit(error.what() == "Cannot create file " + path.string() ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
            _exit(4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The exit status means something only if the child ended by itself and not by a signal.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // A file the user may write, in a folder that takes no new files, is written in place.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        try {
            platform::SaveToFile(folder / "sealed" / "open.dyr", "new");
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(folder / "sealed" / "open.dyr"), "new");

    // Reopened for TearDown, which as an ordinary user could not delete files from a 0555 folder.
    fs::permissions(folder / "sealed", fs::perms::all);
    EXPECT_EQ(Read(folder / "locked.dyr"), "old");
    EXPECT_EQ(Read(folder / "sealed" / "a.dyr"), "old");
    EXPECT_FALSE(fs::exists(folder / "sealed" / "b.dyr"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"locked.dyr", "sealed"}));
}

TEST_F(SaveToFileTest, WriteErrorOnAFullDevice)
{
    // /dev/full opens normally and fails each write for lack of space, so the error must be the
    // write error and not the one for creating.
    EXPECT_THROW(platform::SaveToFile("/dev/full", "text"), platform::EWriteError);
}

TEST_F(SaveToFileTest, FailuresWhileWritingKeepTheOldFile)
{
    Write(folder / "a.dyr", "old text");
    // The content itself fails half-way.
    EXPECT_THROW(platform::SaveToFile(folder / "a.dyr",
                                      [](const platform::TWriteFunction& write) {
                                          // The callback has already handed over some content when
                                          // it throws; its exception must come out unchanged, with
                                          // the old file whole.
                                          write("half");
                                          throw platform::EOutOfMemory();
                                      }),
                 platform::EOutOfMemory);
    EXPECT_EQ(Read(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});

    // The file may not grow beyond 64 KiB (a limit any user can set, unlike a full disk).
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal kills a process that exceeds the limit; ignored, it lets the
        // write return an error instead.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            // 3 << 20 is 3,145,728 bytes against a limit of 65,536, so the write must fail
            // part-way.
            platform::SaveToFile(folder / "a.dyr", std::string(3 << 20, 'x'));
        } catch (const platform::EWriteError& error) {
            _exit(std::string(error.what()) == "Stream write error" ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

TEST_F(SaveToFileTest, FullDiskKeepsTheOldFile)
{
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    // Set only after the mount succeeded, so that TearDown does not try to detach one that was
    // never made.
    mounted = true;
    // Written after mounting, because the mount hides whatever the folder held before.
    Write(folder / "a.dyr", "old text");
    try {
        // 1,048,576 bytes cannot fit into the 64 KiB file system.
        platform::SaveToFile(folder / "a.dyr", std::string(1 << 20, 'x'));
        FAIL() << "no error";
    } catch (const platform::EWriteError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_EQ(Read(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

}  // namespace
