// The system's save and open dialogs under Wine, answered as a user would: the name typed into
// the dialog's name field, Enter to take it, Escape to cancel.

#include "files.h"
#include "winescreen.h"

#include "platform/filedialog.h"
#include "platform/pathnames.h"
#include "platform/win32/widetext.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>
#include <shlobj.h>

#include <thread>

namespace fs = std::filesystem;
using platform::win32::Utf8;
using platform::win32::Wide;
using testsupport::InFolder;
using testsupport::PathText;
using testsupport::RunOnXSide;
using testsupport::TempFolder;

namespace {

// The file types a dialog of this process offers, and which of them is chosen.
struct Offered {
    std::vector<std::string> types;
    int chosen = -1;
};

// A user at the dialog titled `title`, on a thread of their own (the dialog's loop holds the
// test's): waits until it is on the screen, reads the file types it offers, types `typed` into
// the name field and presses `key`.
class DialogUser {
public:
    DialogUser(std::string title, std::string typed, std::string key)
        : m_thread([this, title = std::move(title), typed = std::move(typed), key = std::move(key)] {
              testsupport::XPlace place;
              if (!testsupport::WaitForXWindow(title, place, 20000))
                  return;
              const HWND dialog = FindWindowW(L"#32770", Wide(title).c_str());
              const HWND types = GetDlgItem(dialog, cmb1);
              for (int i = 0; i < int(SendMessageW(types, CB_GETCOUNT, 0, 0)); ++i) {
                  std::wstring text(size_t(SendMessageW(types, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
                  text.resize(size_t(SendMessageW(types, CB_GETLBTEXT, WPARAM(i), LPARAM(text.data()))));
                  offered.types.push_back(Utf8(text));
              }
              offered.chosen = int(SendMessageW(types, CB_GETCURSEL, 0, 0));
              // The offered name is selected in the field, which has the keyboard: what is typed
              // takes its place.
              const std::string pointer = "xdotool mousemove " + std::to_string(place.x + place.width / 2) + " " +
                                          std::to_string(place.y + place.height / 2);
              answered = RunOnXSide(pointer + (typed.empty() ? "" : "; xdotool type --delay 30 '" + typed + "'") +
                                    "; xdotool key " + key)
                             .status == 0;
          })
    {
    }
    ~DialogUser() { m_thread.join(); }

    Offered offered;
    bool answered = false;

private:
    std::thread m_thread;
};

std::string DocumentsFolder()
{
    wchar_t* documents = nullptr;
    SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents);
    const std::string folder = documents ? Utf8(documents) : std::string();
    CoTaskMemFree(documents);
    return folder;
}

TEST(SaveDialog, TakesTheNameTypedInTheOfferedFolderWithItsDefaultExtensionAndKeepsTheWorkingFolder)
{
    TempFolder cd, working;
    // A blank and Polish letters in the folder and the name: UTF-16 all the way to the dialog.
    const fs::path folder = cd / fs::path(u8"Wyniki pomiarów ąę");
    fs::create_directory(folder);
    const struct {
        const char* typed;
        const char* key;
        bool confirmed;
        fs::path chosen;
    } cases[] = {
        {"Zapis ł.bmp", "Return", true, folder / fs::path(u8"Zapis ł.bmp")},
        {"Zapis ł", "Return", true, folder / fs::path(u8"Zapis ł.bmp")},
        {"", "Escape", false, folder / "schemat.bmp"},
    };
    InFolder in(working);
    for (const auto& c : cases) {
        platform::TSaveDialog dialog;
        dialog.Filter = "Win32 Bitmap|*.bmp";
        dialog.DefaultExt = "bmp";
        dialog.FileName = PathText(folder / "schemat.bmp");
        bool confirmed;
        Offered offered;
        {
            DialogUser user("Zapisz jako", c.typed, c.key);
            confirmed = dialog.Execute();
            offered = user.offered;
        }
        EXPECT_EQ(confirmed, c.confirmed) << c.typed;
        EXPECT_EQ(dialog.FileName, PathText(c.chosen));
        EXPECT_EQ(offered.types, std::vector<std::string>{"Win32 Bitmap"});
        EXPECT_EQ(offered.chosen, 0);
        EXPECT_EQ(platform::CurrentDirectory(), PathText(working)) << "the dialog left the working folder";
    }
}

TEST(OpenDialog, TakesAnExistingFileFromTheOfferedFolderAndKeepsTheWorkingFolder)
{
    TempFolder cd, working;
    const fs::path folder = cd / fs::path(u8"Schematy ąę");
    fs::create_directory(folder);
    testsupport::WriteFile(folder / fs::path(u8"Pomiar ł.dyr"), "X 1\n");
    const struct {
        const char* typed;
        const char* key;
        bool confirmed;
        std::string chosen;
    } cases[] = {
        {"Pomiar ł.dyr", "Return", true, PathText(folder / fs::path(u8"Pomiar ł.dyr"))},
        {"", "Escape", false, PathText(folder) + "\\"},
    };
    InFolder in(working);
    for (const auto& c : cases) {
        platform::TOpenDialog dialog;
        dialog.Filter = "Plik dyrektyw|*.dyr|Wszystkie pliki|*.*";
        dialog.FileName = PathText(folder) + "\\";
        bool confirmed;
        Offered offered;
        {
            DialogUser user("Otwórz", c.typed, c.key);
            confirmed = dialog.Execute();
            offered = user.offered;
        }
        EXPECT_EQ(confirmed, c.confirmed) << c.typed;
        EXPECT_EQ(dialog.FileName, c.chosen);
        EXPECT_EQ(offered.types, (std::vector<std::string>{"Plik dyrektyw", "Wszystkie pliki"}));
        EXPECT_EQ(offered.chosen, 0);
        EXPECT_EQ(platform::CurrentDirectory(), PathText(working)) << "the dialog left the working folder";
    }
}

TEST(SaveDialog, StartsWhereTheOfferedNameCanBeWrittenElseInTheDocumentsFolder)
{
    TempFolder folder;
    InFolder in(folder);
    const std::string documents = DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    const struct {
        std::string offered;
        std::string start;
    } cases[] = {
        {PathText(folder / "a.bmp"), PathText(folder)},
        {"a.bmp", PathText(folder)},
        // The disc taken out, a medium where nothing can be made (even the administrator may not
        // make a file among the system's processes).
        {PathText(folder / "brak" / "a.bmp"), documents},
        {"Z:\\proc\\a.bmp", documents},
        // A file that can be written is rewritten where it is.
        {"Z:\\proc\\self\\comm", "Z:\\proc\\self"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::StartFolder(c.offered), c.start) << c.offered;
}

}  // namespace
