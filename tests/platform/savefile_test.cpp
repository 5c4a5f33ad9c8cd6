// Saving a whole file: replacing it only once everything is written, keeping what the old file
// had where a save fails.

#include "platform/savefile.h"

#include "platform/errors.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class SaveToFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (mounted)
            umount2(folder.Path().c_str(), MNT_DETACH);
    }

    std::vector<std::string> Entries() const { return folder.Entries(); }

    void ExpectCannotCreate(const std::string& path)
    {
        try {
            platform::SaveToFile(path, "new text");
            ADD_FAILURE() << "no error";
        } catch (const platform::EFCreateError& error) {
            EXPECT_EQ(error.what(), "Cannot create file " + path);
        }
    }

    // Saves in a child process: 0 when the save went through, 1 when it raised "Cannot create
    // file <path>", 2 for "Stream write error", 3 for anything else.
    static ChildResult SaveInChild(const fs::path& path, const std::string& content,
                                   const ChildOptions& options)
    {
        return RunChild(
            [&] {
                try {
                    platform::SaveToFile(path, content);
                    return 0;
                } catch (const platform::EFCreateError& error) {
                    return error.what() == "Cannot create file " + path.string() ? 1 : 3;
                } catch (const platform::EWriteError& error) {
                    return std::string(error.what()) == "Stream write error" ? 2 : 3;
                }
            },
            options);
    }

    TempFolder folder;
    bool mounted = false;
};

TEST_F(SaveToFileTest, CreatesAndReplacesFiles)
{
    const fs::path file = folder / "a.dyr";
    platform::SaveToFile(file, "first\r\n");
    EXPECT_EQ(ReadFile(file), "first\r\n");
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));

    fs::permissions(file, static_cast<fs::perms>(0640));
    platform::SaveToFile(file, "second");
    EXPECT_EQ(ReadFile(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

TEST_F(SaveToFileTest, ThroughALinkReplacesTheLinkedFile)
{
    WriteFile(folder / "real.dyr", "old");
    fs::create_symlink("real.dyr", folder / "link.dyr");
    platform::SaveToFile(folder / "link.dyr", "new");
    EXPECT_TRUE(fs::is_symlink(folder / "link.dyr"));
    EXPECT_EQ(ReadFile(folder / "real.dyr"), "new");
}

TEST_F(SaveToFileTest, FilesThatCannotBeCreated)
{
    ExpectCannotCreate(folder / "missing" / "a.dyr");

    fs::create_directory(folder / "taken.dyr");
    WriteFile(folder / "taken.dyr" / "inside", "kept");
    ExpectCannotCreate(folder / "taken.dyr");
    EXPECT_EQ(ReadFile(folder / "taken.dyr" / "inside"), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.dyr"});
}

TEST_F(SaveToFileTest, ReadOnlyFileOrFolderIsLeftAlone)
{
    // Root may write anywhere, so the attempt runs in a child process as an ordinary user.
    WriteFile(folder / "locked.dyr", "old");
    fs::create_directory(folder / "sealed");
    WriteFile(folder / "sealed" / "a.dyr", "old");
    WriteFile(folder / "sealed" / "open.dyr", "old");
    fs::permissions(folder / "sealed" / "open.dyr", static_cast<fs::perms>(0666));
    fs::permissions(folder / "locked.dyr", static_cast<fs::perms>(0444));
    fs::permissions(folder / "sealed", static_cast<fs::perms>(0555));
    fs::permissions(folder, static_cast<fs::perms>(0777));

    ChildOptions asUser;
    asUser.unprivileged = true;
    for (const fs::path& path : {folder / "locked.dyr", folder / "sealed" / "a.dyr",
                                 folder / "sealed" / "b.dyr"}) {
        const ChildResult result = SaveInChild(path, "new", asUser);
        EXPECT_TRUE(result.Exited(1)) << path << ": " << result.Describe();
    }
    // A file the user may write, in a folder that takes no new files, is written in place.
    const ChildResult inPlace = SaveInChild(folder / "sealed" / "open.dyr", "new", asUser);
    EXPECT_TRUE(inPlace.Exited(0)) << inPlace.Describe();
    EXPECT_EQ(ReadFile(folder / "sealed" / "open.dyr"), "new");

    fs::permissions(folder / "sealed", fs::perms::all);
    EXPECT_EQ(ReadFile(folder / "locked.dyr"), "old");
    EXPECT_EQ(ReadFile(folder / "sealed" / "a.dyr"), "old");
    EXPECT_FALSE(fs::exists(folder / "sealed" / "b.dyr"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"locked.dyr", "sealed"}));
}

TEST_F(SaveToFileTest, WriteErrorOnAFullDevice)
{
    EXPECT_THROW(platform::SaveToFile("/dev/full", "text"), platform::EWriteError);
}

TEST_F(SaveToFileTest, FailuresWhileWritingKeepTheOldFile)
{
    WriteFile(folder / "a.dyr", "old text");
    // The content itself fails half-way.
    EXPECT_THROW(platform::SaveToFile(folder / "a.dyr",
                                      [](const platform::TWriteFunction& write) {
                                          write("half");
                                          throw platform::EOutOfMemory();
                                      }),
                 platform::EOutOfMemory);
    EXPECT_EQ(ReadFile(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});

    // The file may not grow beyond 64 KiB (a limit any user can set, unlike a full disk).
    ChildOptions limited;
    limited.limits = {{RLIMIT_FSIZE, 64 * 1024}};
    limited.ignoredSignals = {SIGXFSZ};
    const ChildResult result = SaveInChild(folder / "a.dyr", std::string(3 << 20, 'x'), limited);
    EXPECT_TRUE(result.Exited(2)) << result.Describe();
    EXPECT_EQ(ReadFile(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

TEST_F(SaveToFileTest, FullDiskKeepsTheOldFile)
{
    if (mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    mounted = true;
    WriteFile(folder / "a.dyr", "old text");
    try {
        platform::SaveToFile(folder / "a.dyr", std::string(1 << 20, 'x'));
        FAIL() << "no error";
    } catch (const platform::EWriteError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_EQ(ReadFile(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

}  // namespace
