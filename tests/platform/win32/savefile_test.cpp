// Saving on Windows: the content goes to a temporary file beside the target, which then takes the
// target's place; a failure leaves the old file as it was and nothing else behind.

#include "files.h"

#include "platform/savefile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// The names in a folder, as UTF-8 (hidden ones too).
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Built from char8_t text so that the path reads the bytes as UTF-8, not in the system's narrow
// encoding; the Polish names in the tests depend on it. Utf8 is the way back.
fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

struct NameCase {
    const char* what;
    std::string name;
};

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

const NameCase Names_[] = {
    {"plain", "a.dyr"},
    {"Polish letters and blanks", "Zażółć gęślą jaźń.dyr"},
    // 244 characters: the temporary name must be cut to fit the 255 a name may have, and the
    // whole path is longer than the 260 characters of a plain one.
    {"long", Repeated("a", 240) + ".dyr"},
};

TEST(SaveToFileOnWindows, WritesNewAndReplacesOldFilesWholeLeavingNoTemporaryFile)
{
    for (const NameCase& c : Names_) {
        // A fresh folder for each name, so that the listing at the end can hold this case's file
        // alone.
        TempFolder root;
        const fs::path folder = root / PathOf("Płyta z wynikami");
        fs::create_directory(folder);
        const fs::path target = folder / PathOf(c.name);

        platform::SaveToFile(Utf8(target), std::string_view("first"));
        EXPECT_EQ(ReadFile(target), "first") << c.what;
        // The second save meets an existing target and goes from 5 bytes to 3,000,000, so old
        // content left in place or a partly written file would show in the comparison.
        platform::SaveToFile(Utf8(target), std::string(3'000'000, 'x'));
        EXPECT_EQ(ReadFile(target), std::string(3'000'000, 'x')) << c.what;
        EXPECT_EQ(Names(folder), std::vector<std::string>{c.name}) << c.what;
    }
}

TEST(SaveToFileOnWindows, RefusedTargetKeepsTheOldFileAndLeavesNothingBehind)
{
    TempFolder folder;
    const fs::path readOnly = folder / "chroniony.dyr", aFolder = folder / "katalog.dyr";
    WriteFile(readOnly, "old");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    fs::create_directory(aFolder);
    // Taken once both obstacles exist, so each refusal below must leave just these two names.
    const std::vector<std::string> before = Names(folder);

    // Three different reasons to refuse: the target is read-only, a folder already has its name,
    // or its parent folder does not exist.
    for (const fs::path& target : {readOnly, aFolder, folder / "brak" / "a.dyr"}) {
        try {
            platform::SaveToFile(Utf8(target), std::string_view("new"));
            // Records the failure without leaving the test, so the folder is still compared and
            // the remaining targets are tried.
            ADD_FAILURE() << "saved " << Utf8(target);
        } catch (const platform::EFCreateError& error) {
            EXPECT_EQ(error.what(), "Cannot create file " + Utf8(target));
        }
        EXPECT_EQ(Names(folder), before) << Utf8(target);
    }
    EXPECT_EQ(ReadFile(readOnly), "old");
    // Windows does not delete a file marked read-only, so the mark is taken off before the
    // temporary folder goes out of scope.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SaveToFileOnWindows, ContentErrorOrCancelKeepsTheOldFile)
{
    TempFolder folder;
    const fs::path target = folder / "a.dyr";
    WriteFile(target, "old");

    EXPECT_THROW(platform::SaveToFile(Utf8(target),
                                      [](const platform::TWriteFunction& write) {
                                          // A large piece is handed over before the throw, so the
                                          // save fails midway and not before any content came. The
                                          // content's own exception must reach the caller with its
                                          // type unchanged.
                                          write(std::string(2'000'000, 'x'));
                                          throw std::runtime_error("content failed");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(target), "old");

    platform::TSaveCancel cancel;
    EXPECT_THROW(platform::SaveToFile(
                     Utf8(target),
                     [&](const platform::TWriteFunction& write) {
                         write(std::string(2'000'000, 'x'));
                         // Cancelled between two writes, from inside the content function. That
                         // function throws nothing itself, so ESaveCancelled has to come from the
                         // write that follows or from the save around it.
                         cancel.Cancel();
                         write("more");
                     },
                     platform::TPipeWait::WaitForReader, &cancel),
                 platform::ESaveCancelled);
    EXPECT_EQ(ReadFile(target), "old");
    // Checked after both attempts: a temporary file left by the error or by the cancel would be a
    // second name here.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"a.dyr"});
}

}  // namespace
