// Saving a whole file: replacing it only once everything is written, keeping what the old file
// had where a save fails.

#include "platform/savefile.h"

#include "platform/errors.h"

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Whether a text is UTF-8 made of whole characters.
bool WholeCharacters(const std::string& text)
{
    // Walks from lead byte to lead byte. For "€", E2 82 AC, the lead E2 gives length 3, the two
    // bytes after it have the form 10xxxxxx, and i moves on by 3. An empty text counts as whole.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The order of the tests matters, as each one relies on the larger values being gone. What
        // is left, 0x80 to 0xBF, is a continuation byte with no lead and gets length 0, which
        // refuses the text.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // Checked before the loop below, which would otherwise read past the end of a text cut
        // inside a character.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Each test saves into its own temporary folder and then looks at three things: the content, the
// kind of error, and the folder's entries, which reveal a temporary file left behind. Saves that
// need another user, limits or signals run through SaveInChild.
class SaveToFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the small disk is detached before the
        // temporary folder goes away. MNT_DETACH works even if something still holds the disk
        // open.
        if (!mountedAt.empty())
            umount2(mountedAt.c_str(), MNT_DETACH);
    }

    // Mounts a small tmpfs at `at`; false where mounting is not allowed.
    bool MountSmallDisk(const fs::path& at, const char* size)
    {
        fs::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
            return false;
        // Set only after a successful mount, so TearDown never tries to unmount a folder where
        // nothing was mounted.
        mountedAt = at;
        return true;
    }

    std::vector<std::string> Entries() const { return folder.Entries(); }

    // The message is part of what is tested and has to carry the path as the caller gave it. An
    // exception of another type is not caught here and fails the test.
    void ExpectCannotCreate(const std::string& path)
    {
        try {
            platform::SaveToFile(path, "new text");
            ADD_FAILURE() << "no error";
        } catch (const platform::EFCreateError& error) {
            EXPECT_EQ(error.what(), "Cannot create file " + path);
        }
    }

    void ExpectCannotCreateWithoutWaiting(const std::string& path)
    {
        try {
            platform::SaveToFile(path, "new text", platform::TPipeWait::FailWithoutReader);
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
        // A child keeps the changed user, limits and signal actions away from the test program.
        // Its exit status is the one thing handed back, so the error type and its exact wording
        // are folded into a number.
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
    fs::path mountedAt;
};

TEST_F(SaveToFileTest, CreatesAndReplacesFiles)
{
    const fs::path file = folder / "a.dyr";
    platform::SaveToFile(file, "first\r\n");
    EXPECT_EQ(ReadFile(file), "first\r\n");
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022, a
    // new file must get 0666 & ~022 = 0644, the same as a file created directly.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));

    // The mode now differs from the default, so the second save shows whether the replacement
    // takes over the old file's permissions or falls back to the mask.
    fs::permissions(file, static_cast<fs::perms>(0640));
    platform::SaveToFile(file, "second");
    EXPECT_EQ(ReadFile(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0640));
    // A second entry here would be a temporary file that was not renamed or removed.
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

TEST_F(SaveToFileTest, ThroughALinkReplacesTheLinkedFile)
{
    WriteFile(folder / "real.dyr", "old");
    fs::create_symlink("real.dyr", folder / "link.dyr");
    // Renaming a new file over the link's own name would put a plain file in place of the link and
    // leave real.dyr with the old text. The save has to find the linked file first and replace
    // that.
    platform::SaveToFile(folder / "link.dyr", "new");
    EXPECT_TRUE(fs::is_symlink(folder / "link.dyr"));
    EXPECT_EQ(ReadFile(folder / "real.dyr"), "new");
}

TEST_F(SaveToFileTest, FilesThatCannotBeCreated)
{
    // The missing folder is not created on the way; the list of entries at the end would show it.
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
    // With the outer folder open to everybody, locked.dyr is protected by its own mode alone. A
    // rename needs write permission on the folder and not on the file it replaces, so the save has
    // to respect the file's mode itself.
    fs::permissions(folder, static_cast<fs::perms>(0777));

    ChildOptions asUser;
    asUser.unprivileged = true;
    // The three paths fail for different reasons: a read-only file in an open folder, a read-only
    // file in a sealed folder, and a new file that the sealed folder does not take.
    for (const fs::path& path : {folder / "locked.dyr", folder / "sealed" / "a.dyr",
                                 folder / "sealed" / "b.dyr"}) {
        const ChildResult result = SaveInChild(path, "new", asUser);
        EXPECT_TRUE(result.Exited(1)) << path << ": " << result.Describe();
    }
    // A file the user may write, in a folder that takes no new files, is written in place.
    const ChildResult inPlace = SaveInChild(folder / "sealed" / "open.dyr", "new", asUser);
    EXPECT_TRUE(inPlace.Exited(0)) << inPlace.Describe();
    EXPECT_EQ(ReadFile(folder / "sealed" / "open.dyr"), "new");

    // Write permission is given back because an ordinary user could not delete the files in the
    // folder without it.
    fs::permissions(folder / "sealed", fs::perms::all);
    EXPECT_EQ(ReadFile(folder / "locked.dyr"), "old");
    EXPECT_EQ(ReadFile(folder / "sealed" / "a.dyr"), "old");
    EXPECT_FALSE(fs::exists(folder / "sealed" / "b.dyr"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"locked.dyr", "sealed"}));
}

TEST_F(SaveToFileTest, WriteErrorOnAFullDevice)
{
    // This device opens normally and refuses each write as if the disk were full, so the error has
    // to be the one for writing and not the one for creating.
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
    // Passing the limit raises SIGXFSZ, which would end the child by default. Ignored, it lets the
    // write fail with an error that SaveToFile can report, here while writing 3 MiB against 64
    // KiB.
    limited.ignoredSignals = {SIGXFSZ};
    const ChildResult result = SaveInChild(folder / "a.dyr", std::string(3 << 20, 'x'), limited);
    EXPECT_TRUE(result.Exited(2)) << result.Describe();
    EXPECT_EQ(ReadFile(folder / "a.dyr"), "old text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
}

TEST_F(SaveToFileTest, FullDiskKeepsTheOldFile)
{
    // The disk is mounted over the test's folder itself, so a temporary file made beside a.dyr
    // lands on the small disk too. The old file is written after the mount, since the mount hides
    // what was there before.
    if (!MountSmallDisk(folder, "64k"))
        GTEST_SKIP() << "cannot mount a small tmpfs here";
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

TEST_F(SaveToFileTest, InPlaceOnAFullDiskFailsBeforeTouchingTheOldFile)
{
    // A disk of 64 KiB holding two files of 8 KiB: one in a folder that takes no new files, one
    // with a second name. Both are written in place, by an ordinary user.
    const fs::path disk = folder / "disk";
    if (!MountSmallDisk(disk, "64k"))
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string old(8 * 1024, 'o');
    fs::create_directory(disk / "sealed");
    WriteFile(disk / "sealed" / "open.dyr", old);
    WriteFile(disk / "linked.dyr", old);
    // A file with two names cannot be replaced by a rename without splitting them, which is why
    // this one is written in place.
    fs::create_hard_link(disk / "linked.dyr", disk / "other.dyr");
    for (const fs::path& file : {disk / "sealed" / "open.dyr", disk / "linked.dyr"})
        fs::permissions(file, static_cast<fs::perms>(0666));
    // The folder is sealed after its file is made. From then on the child can write open.dyr but
    // cannot put a temporary file beside it.
    fs::permissions(disk / "sealed", static_cast<fs::perms>(0555));
    fs::permissions(disk, static_cast<fs::perms>(0777));
    fs::permissions(folder, static_cast<fs::perms>(0755));
    ChildOptions asUser;
    asUser.unprivileged = true;

    for (const fs::path& file : {disk / "sealed" / "open.dyr", disk / "linked.dyr"}) {
        SCOPED_TRACE(file);
        // Too large for the disk: the old content stays whole.
        ChildResult result = SaveInChild(file, std::string(1 << 20, 'x'), asUser);
        EXPECT_TRUE(result.Exited(2)) << result.Describe();
        const std::string after = ReadFile(file);
        EXPECT_TRUE(after == old) << after.size() << " bytes, " << after.substr(0, 16) << "...";

        // Larger than the old file, but it fits; then shorter, trimmed to its own size.
        const std::string larger(24 * 1024, 'l');
        result = SaveInChild(file, larger, asUser);
        EXPECT_TRUE(result.Exited(0)) << result.Describe();
        EXPECT_TRUE(ReadFile(file) == larger);
        result = SaveInChild(file, "short", asUser);
        EXPECT_TRUE(result.Exited(0)) << result.Describe();
        EXPECT_EQ(ReadFile(file), "short");
    }
    EXPECT_EQ(ReadFile(disk / "other.dyr"), "short");
    fs::permissions(disk / "sealed", fs::perms::all);
    EXPECT_EQ(fs::directory_iterator(disk / "sealed")->path().filename(), "open.dyr");
}

TEST_F(SaveToFileTest, HardLinkedFileIsWrittenUnderEveryName)
{
    WriteFile(folder / "a.dyr", "old text");
    fs::create_hard_link(folder / "a.dyr", folder / "b.dyr");
    struct stat before {};
    ASSERT_EQ(stat((folder / "a.dyr").c_str(), &before), 0);

    // The save goes through one name and then the other, with a longer and a shorter text. Reading
    // the name that was not used shows that both still lead to one file.
    platform::SaveToFile(folder / "b.dyr", "new text, longer than the old");
    EXPECT_EQ(ReadFile(folder / "a.dyr"), "new text, longer than the old");
    EXPECT_EQ(ReadFile(folder / "b.dyr"), "new text, longer than the old");
    platform::SaveToFile(folder / "a.dyr", "new");
    EXPECT_EQ(ReadFile(folder / "b.dyr"), "new");

    struct stat after {};
    ASSERT_EQ(stat((folder / "b.dyr").c_str(), &after), 0);
    // The same inode with a link count of 2 proves writing in place. A rename would give the saved
    // name a new inode and leave the old one with a count of 1.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dyr", "b.dyr"}));

    // A failing content leaves both names with the old text.
    EXPECT_THROW(platform::SaveToFile(folder / "a.dyr",
                                      [](const platform::TWriteFunction& write) {
                                          write("half");
                                          throw platform::EOutOfMemory();
                                      }),
                 platform::EOutOfMemory);
    EXPECT_EQ(ReadFile(folder / "b.dyr"), "new");
}

TEST_F(SaveToFileTest, ReplacementKeepsOwnerGroupAndPermissions)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    const fs::path file = folder / "a.dyr";
    WriteFile(file, "old");
    // The numbers need no accounts behind them. They differ from root's own, so a replacement that
    // merely belonged to the process saving it would be noticed.
    ASSERT_EQ(chown(file.c_str(), 1234, 5678), 0);
    ASSERT_EQ(chmod(file.c_str(), 02640), 0);

    platform::SaveToFile(file, "new");
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    // The mask 07777 drops the file type but keeps the special bits, so the set-group-ID bit in
    // 02640 is compared along with the permissions.
    EXPECT_EQ(after.st_mode & 07777, 02640u);
    EXPECT_EQ(ReadFile(file), "new");
}

TEST_F(SaveToFileTest, EndingSignalDuringTheSaveRemovesTheTemporaryFile)
{
    WriteFile(folder / "a.dyr", "old text");
    // For the signals not ignored, the child has to clean up and still end by that very signal, so
    // its parent sees a process ended by a signal and not an ordinary exit. An ignored SIGHUP must
    // stay ignored during the save.
    const struct {
        int signal;
        bool ignored;  // as under nohup: the save goes on
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signal) << (c.ignored ? ", ignored" : ""));
        ChildOptions options;
        if (c.ignored)
            options.ignoredSignals = {c.signal};
        const ChildResult result = RunChild(
            [&] {
                platform::SaveToFile(folder / "a.dyr", [&](const platform::TWriteFunction& write) {
                    write(std::string(3 << 20, 'x'));  // the temporary file holds some already
                    // The signal is sent from inside the content callback, so it arrives while the
                    // save is under way. "end" is written only if the process lives on.
                    kill(getpid(), c.signal);
                    write("end");
                });
                return 0;
            },
            options);
        if (c.ignored) {
            EXPECT_TRUE(result.Exited(0)) << result.Describe();
            // The 3 MiB plus the three letters of "end" prove that the content was written to its
            // last piece after the signal.
            EXPECT_EQ(ReadFile(folder / "a.dyr").size(), (3u << 20) + 3);
            // Puts back the old text, so that a case added after this one starts from the same
            // file.
            WriteFile(folder / "a.dyr", "old text");
        } else {
            EXPECT_TRUE(result.Signalled(c.signal)) << result.Describe();
            EXPECT_EQ(ReadFile(folder / "a.dyr"), "old text");
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"a.dyr"});
    }
    // After a save, the signals have their default action again.
    platform::SaveToFile(folder / "a.dyr", "text");
    struct sigaction action {};
    // With no new action given, the call only reads the present one. This save ran in the test
    // program itself, where a handler left behind would show.
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST_F(SaveToFileTest, PipeWithoutAReaderFailsAtOnceWhenAskedTo)
{
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    const auto start = std::chrono::steady_clock::now();
    // Opening a pipe for writing normally waits until someone opens it for reading.
    // FailWithoutReader turns that wait into the error for creating, and the time limit below
    // checks that it comes at once.
    ExpectCannotCreateWithoutWaiting(pipe);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // With a reader, all of it arrives, more than the pipe holds at once.
    const std::string text(1 << 20, 'p');
    std::string received;
    std::thread reader([&] { received = ReadPipe(pipe, text.size()); });
    const ChildResult result = RunChild([&] {
        // The reader opens the pipe without waiting for a writer; keep trying until it has.
        for (int i = 0; i < 1000; ++i) {
            // Until the reader thread has opened the pipe, the save fails with EFCreateError and
            // is tried again after 2 ms. A thousand rounds give the reader at least two seconds;
            // after that the child reports 1.
            try {
                platform::SaveToFile(pipe, text, platform::TPipeWait::FailWithoutReader);
                return 0;
            } catch (const platform::EFCreateError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return 1;
    });
    // The thread fills `received`, so it may be read only after the join.
    reader.join();
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(received.size(), text.size());
    // The text has to go into the pipe. Replacing it by a rename would leave an ordinary file
    // under its name.
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(SaveToFileTest, ReaderLeavingThePipeIsAWriteError)
{
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    // In a child: without the fix, SIGPIPE would end the test program itself.
    const ChildResult result = RunChild([&] {
        // Opened without blocking, the reading end is there before the save starts.
        // FailWithoutReader therefore finds a reader, and the failure can only come later, while
        // writing.
        const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        std::thread leaving([reader] {
            char buffer[16];
            // A read gives 0 while no writer has opened the pipe and -1 while it is open but
            // empty; both mean wait. After the first bytes the end is closed, and the rest of the
            // 8 MiB meets a pipe without a reader.
            while (read(reader, buffer, sizeof buffer) <= 0)  // the first bytes, then away
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            close(reader);
        });
        int status = 0;
        try {
            platform::SaveToFile(pipe, std::string(8 << 20, 'p'), platform::TPipeWait::FailWithoutReader);
        } catch (const platform::EWriteError&) {
            status = 2;
        }
        leaving.join();
        // The signal stays deliverable afterwards: nothing was left blocked.
        sigset_t blocked;
        // With no new set given, the call only reads the mask. A blocked SIGPIPE gives 3, which
        // the parent can tell from the expected 2 and from 0 for a save that went through.
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        return sigismember(&blocked, SIGPIPE) ? 3 : status;
    });
    EXPECT_TRUE(result.Exited(2)) << result.Describe();
}

TEST_F(SaveToFileTest, DanglingLinkCreatesTheFileItNames)
{
    fs::create_directory(folder / "sub");
    // A relative link counts from the folder it lies in. From sub/up.dyr, "../up-made.dyr" leads
    // to the test's folder, not above it. The chain applies this twice: chain.dyr leads into sub,
    // and from there "../chain-end.dyr" leads back out.
    const struct {
        const char* link;
        std::string names;  // what the link holds
        const char* created;
    } cases[] = {
        {"relative.dyr", "made.dyr", "made.dyr"},
        {"into-folder.dyr", "sub/inside.dyr", "sub/inside.dyr"},
        {"absolute.dyr", (folder / "absolute-made.dyr").string(), "absolute-made.dyr"},
        {"sub/up.dyr", "../up-made.dyr", "up-made.dyr"},
        {"chain.dyr", "sub/chain2.dyr", "chain-end.dyr"},  // sub/chain2.dyr -> ../chain-end.dyr
    };
    fs::create_symlink("../chain-end.dyr", folder / "sub" / "chain2.dyr");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(c.names, folder / c.link);
        platform::SaveToFile(folder / c.link, "new text");
        EXPECT_TRUE(fs::is_symlink(folder / c.link));
        // symlink_status does not follow links, so this passes only for a real file at the place
        // the link names.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.created)));
        EXPECT_EQ(ReadFile(folder / c.created), "new text");
    }
}

TEST_F(SaveToFileTest, LoopOfLinksCannotBeCreated)
{
    // a.dyr and b.dyr name each other and self.dyr names itself, so following them has to stop by
    // a limit or an error. nowhere.dyr has an end, but it lies in a folder that does not exist.
    fs::create_symlink("b.dyr", folder / "a.dyr");
    fs::create_symlink("a.dyr", folder / "b.dyr");
    fs::create_symlink("self.dyr", folder / "self.dyr");
    fs::create_symlink("missing/x.dyr", folder / "nowhere.dyr");
    for (const char* name : {"a.dyr", "self.dyr", "nowhere.dyr"}) {
        SCOPED_TRACE(name);
        ExpectCannotCreate(folder / name);
        EXPECT_TRUE(fs::is_symlink(folder / name));
    }
    EXPECT_EQ(fs::read_symlink(folder / "a.dyr"), "b.dyr");
    // The links are the only entries: no file was made under another name, and no temporary file
    // stayed.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.dyr", "b.dyr", "nowhere.dyr", "self.dyr"}));
}

TEST_F(SaveToFileTest, EveryNameTheSystemTakesCanBeSaved)
{
    // Names up to the 255-byte limit, with letters of two and three bytes where the hidden
    // temporary name has to be cut.
    auto repeated = [](const char* letter, size_t count) {
        // Repeats a whole letter, since the string constructor with a count takes a single byte
        // and "ł" has two. With ".bmp", 125 of them make 125 * 2 + 4 = 254 bytes.
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += letter;
        return text;
    };
    const std::string names[] = {
        std::string(243, 'a'),
        std::string(251, 'b') + ".dyr",
        repeated("ł", 125) + ".bmp",               // 254 bytes
        repeated("\xe2\x82\xac", 85),                // "€", 255 bytes
        repeated("\xf0\x9d\x84\x9e", 63) + "abc",     // a four-byte letter, 255 bytes
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::Message() << name.size() << " bytes: " << name.substr(0, 12) << "...");
        ASSERT_LE(name.size(), 255u);
        const fs::path file = folder / name;
        for (const char* text : {"first", "second"}) {  // created, then replaced
            std::vector<std::string> during;
            platform::SaveToFile(file, [&](const platform::TWriteFunction& write) {
                // The folder is listed from inside the content callback, the moment when the
                // temporary file exists and the rename has not happened yet.
                during = Entries();
                write(text);
            });
            EXPECT_EQ(ReadFile(file), text);
            for (const std::string& entry : during) {
                if (entry == name)
                    continue;
                // The temporary name: within the limit, and cut between whole characters.
                EXPECT_LE(entry.size(), 255u);
                EXPECT_TRUE(WholeCharacters(entry)) << "not cut at a character's boundary";
            }
            // During the first save the target does not exist, so the temporary file is alone.
            // During the second the old file stands beside it, which shows that it is kept until
            // the new content is complete.
            EXPECT_EQ(during.size(), std::string(text) == "first" ? 1u : 2u);
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{name});
        // Leaves the folder empty for the next name, as the counts of entries above depend on it.
        fs::remove(file);
    }
}

TEST_F(SaveToFileTest, CancelledSaveKeepsTheOldFile)
{
    WriteFile(folder / "a.dyr", "old text");
    WriteFile(folder / "linked.dyr", "old linked");
    fs::create_hard_link(folder / "linked.dyr", folder / "other.dyr");
    const auto before = Entries();

    // Cancelled before it starts, and half-way through the content, for a file replaced
    // through a temporary file and for one written in place.
    for (const char* name : {"a.dyr", "linked.dyr", "new.dyr"}) {
        for (int piecesBeforeCancel : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << name << ", cancelled after " << piecesBeforeCancel << " pieces");
            // new.dyr has no old content. For it, reading must give the same result as before, and
            // the entries below must show that no such file appeared.
            const std::string old = ReadFile(folder / name);
            platform::TSaveCancel cancel;
            // Cancelled here, the save must fail although the callback never cancels: its counter
            // starts at 1 and cannot equal 0.
            if (piecesBeforeCancel == 0)
                cancel.Cancel();
            int pieces = 0;
            EXPECT_THROW(platform::SaveToFile(folder / name,
                                              [&](const platform::TWriteFunction& write) {
                                                  for (int i = 0; i < 8; ++i) {
                                                      // With 3, two pieces are written, the third call
                                                      // raises the counter to 3 and cancels, and then its
                                                      // write is still called. The cancel has to be
                                                      // noticed there or later, before the old file is
                                                      // changed for good.
                                                      if (++pieces == piecesBeforeCancel)
                                                          cancel.Cancel();
                                                      write(std::string(1 << 20, 'n'));
                                                  }
                                              },
                                              platform::TPipeWait::WaitForReader, &cancel),
                         platform::ESaveCancelled);
            EXPECT_EQ(ReadFile(folder / name), old);
            EXPECT_EQ(Entries(), before);
        }
    }
    EXPECT_EQ(ReadFile(folder / "other.dyr"), "old linked");
}

TEST_F(SaveToFileTest, CancelWakesAWriterStuckOnAPipe)
{
    // A reader opened the pipe but takes nothing: the writer fills the pipe and waits for room.
    const fs::path pipe = folder / "pipe.bmp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opened without blocking, so there is no wait for the writer. This end is never read from,
    // which keeps the pipe full once it has filled up.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    platform::TSaveCancel cancel;
    // The save runs in its own thread, because it is meant to get stuck while this one cancels it.
    // Its outcome comes back as text, so an unexpected error shows its message in the comparison.
    auto saving = std::async(std::launch::async, [&] {
        try {
            platform::SaveToFile(pipe, std::string(8 << 20, 'p'), platform::TPipeWait::FailWithoutReader, &cancel);
            return std::string("saved");
        } catch (const platform::ESaveCancelled&) {
            return std::string("cancelled");
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int queued = 0;
    // FIONREAD tells how many bytes lie unread in the pipe. The loop ends once 4096 are there,
    // proof that the writer is at work, or after 30 seconds.
    while (queued < 4096 && std::chrono::steady_clock::now() < until) {
        ioctl(reader, FIONREAD, &queued);
        std::this_thread::yield();
    }
    ASSERT_GE(queued, 4096) << "the writer wrote nothing";
    // Still running after 50 ms, the save is taken to be waiting for room, so the cancel below
    // reaches a writer that waits and not one about to finish.
    EXPECT_EQ(saving.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "the pipe took everything";
    cancel.Cancel();
    ASSERT_EQ(saving.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the writer stays stuck";
    EXPECT_EQ(saving.get(), "cancelled");
    // Closed only after the save has ended. Done earlier, it would leave the pipe without a reader
    // and end the save with a write error instead of the cancel.
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

}  // namespace
