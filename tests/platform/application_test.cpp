// The application shell on the small toolkit: the error display, calls queued from other
// threads, the loop's last resort, work beside the window, the desktop's scale and the file
// dialogs' filters.

#include "platform/application.h"
#include "platform/besidework.h"
#include "platform/errors.h"
#include "platform/filedialog.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/windowhandle.h"
#include "platform/scale.h"

#include "boxes.h"
#include "child.h"
#include "files.h"
#include "screen.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>
// After the test library: the X headers' macros would clash with its names.
#include <FL/x.H>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

using platform::TApplication;
using testsupport::BoxWatcher;
using testsupport::WaitUntil;

// The thrown text has no full stop and the box's text has one: the display adds it. The box is
// looked at right after Guarded returns, without running events, so Guarded must come back only
// when its box has been answered.
TEST(ErrorDisplay, ShowsTheMessageWithItsFullStopUnderTheProgramsTitle)
{
    BoxWatcher boxes;
    TApplication::Guarded([] { throw platform::EConvertError("'1,5x' is not a valid floating point value"); });
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Platform_tests");
    EXPECT_EQ(boxes.seen[0].text, "'1,5x' is not a valid floating point value.");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    EXPECT_EQ(boxes.seen[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(BoxWatcher::VisibleBoxes(), 0);
}

// Four errors make two boxes. "First" opens one; while it is open, two more of "First" are dropped
// as repeats and "Second" is kept until the open box has closed. All of it has to happen before
// the outer Guarded returns, since the count is checked at once.
TEST(ErrorDisplay, ErrorsWhileABoxIsOpenWaitTheirTurnAndRepeatsAreDropped)
{
    int raised = 0;
    // The counter lets just the first call raise the further errors; the box for "Second" would
    // otherwise raise them again.
    BoxWatcher boxes(50, [&] {
        // While the first box is open, the same error twice more and one other.
        if (raised++ == 0) {
            for (const char* text : {"First", "First", "Second"})
                TApplication::Guarded([&] { throw std::runtime_error(text); });
        }
    });
    TApplication::Guarded([] { throw std::runtime_error("First"); });
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, "First.");
    EXPECT_EQ(boxes.seen[1].text, "Second.");
}

// Both calls are posted from the helper thread, one to a receiver that lives on and one to a
// receiver that is destroyed before events run. The second would add 100, so a final count of 1
// shows that the first ran once and the second did not run.
TEST(QueuedCalls, RunOnTheWindowsThreadOnlyWhileTheReceiverLives)
{
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    bool onWindowThread = false;
    auto receiver = std::make_unique<platform::TLifetime>();
    auto gone = std::make_unique<platform::TLifetime>();
    std::thread helper([&] {
        TApplication::Post(*receiver, [&] {
            onWindowThread = std::this_thread::get_id() == windowThread;
            ++ran;
        });
        TApplication::Post(*gone, [&] { ran += 100; });
    });
    // Joining runs no events, so both calls are still queued when the second receiver is
    // destroyed. Resetting it before the join would race with the helper, which still uses it.
    helper.join();
    gone.reset();
    ASSERT_TRUE(WaitUntil([&] { return ran > 0; }));
    // Gives a call to the destroyed receiver time to arrive after all, before the count is
    // checked.
    testsupport::RunEventsFor(50);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(onWindowThread);
}

// Here the post comes from the window's own thread. The error appears while WaitForBoxes runs the
// events, not at the call to Post, which has returned by then.
TEST(QueuedCalls, AnErrorInACallGoesToTheErrorDisplay)
{
    BoxWatcher boxes;
    platform::TLifetime receiver;
    TApplication::Post(receiver, [] { throw std::runtime_error("Queued failure"); });
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Queued failure.");
}

// The first timeout throws straight out of a toolkit callback, with no Guarded around it. The loop
// has to survive that for the second timeout to hide the only window, which is what lets Run
// return 0.
TEST(MessageLoop, AnErrorThatSlipsPastEveryGuardIsShownAndCounted)
{
    BoxWatcher boxes;
    Fl_Window window(100, 100);
    window.show();
    // The counter belongs to the application object that the tests share, so the check is on its
    // growth by one, not on its value.
    const int before = TApplication::Instance()->UnguardedErrors();
    testsupport::ExpectUnguardedErrors(1);
    Fl::add_timeout(0.01, [](void*) { throw std::runtime_error("Unguarded"); });
    Fl::add_timeout(0.2, [](void* w) { static_cast<Fl_Window*>(w)->hide(); }, &window);
    EXPECT_EQ(TApplication::Instance()->Run(), 0);
    EXPECT_EQ(TApplication::Instance()->UnguardedErrors(), before + 1);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Unguarded.");
}

// The error crosses two borders: the work throws it on its own thread, and the end gets it as an
// exception_ptr and throws it again. Since the end is itself guarded, that second throw turns into
// an error box.
TEST(BesideWork, TheEndRunsOnTheWindowsThreadWithTheWorksError)
{
    BoxWatcher boxes;
    Fl_Window window(200, 100);
    window.show();
    platform::TBesideWork work(platform::fltk::HandleOf(&window));
    bool finished = false;
    ASSERT_TRUE(work.Start([](const platform::TSaveCancel&) { throw platform::EWriteError("Stream write error"); },
                           [&](std::exception_ptr error) {
                               finished = true;
                               std::rethrow_exception(error);
                           }));
    // No events have run since the first Start, so the end of the first job is still to come even
    // if its thread has already thrown. The refusal therefore does not depend on timing.
    EXPECT_FALSE(work.Start([](const platform::TSaveCancel&) {}, {})) << "a second job while one runs";
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Stream write error.");
    EXPECT_FALSE(work.Running());
}

// The job would run for ever without the cancel, which leaves time for the progress box to appear.
// The end throws the ESaveCancelled again just as it would a real error, and the display has to
// keep silent about that type.
TEST(BesideWork, ALongJobShowsItsBoxAndItsCancelEndsItQuietly)
{
    BoxWatcher boxes;
    Fl_Window window(200, 100);
    window.show();
    platform::TBesideWork work(platform::fltk::HandleOf(&window));
    bool finished = false;
    work.Start(
        [](const platform::TSaveCancel& cancel) {
            while (!cancel.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            throw platform::ESaveCancelled();
        },
        [&](std::exception_ptr error) {
            finished = true;
            std::rethrow_exception(error);
        },
        "Zapisywanie pliku\n/tmp/x.bmp");
    EXPECT_EQ(work.ProgressBox(), nullptr) << "no box in the first moment";
    ASSERT_TRUE(WaitUntil([&] { return work.ProgressBox() != nullptr; }, 2000));
    // The box belongs to the window, so that a click in the window cannot bury it.
    ::Window owner = 0;
    // Reads the owner from the X server, as the window manager would see it, rather than from the
    // toolkit.
    ASSERT_TRUE(XGetTransientForHint(fl_display, fl_xid(platform::fltk::WindowOf(work.ProgressBox())), &owner));
    EXPECT_EQ(owner, fl_xid(&window));
    work.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    // An error box could come a little after the end has run; these events give it the chance to
    // be seen.
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(boxes.seen.empty()) << "a cancel is the user's own wish";
    EXPECT_EQ(work.ProgressBox(), nullptr);
}

// A usable first value wins: "2" with "96" gives 2, though 96 alone gives 1. An unusable one
// passes the choice on: "0" with "192" gives 192 / 96 = 2. The result from the dpi is held between
// 1 and 8, so 72 gives 1 rather than 0.75 and 1e300 gives 8. A first value of "9" is refused, not
// cut to 8, and "nan" then leaves 1.
TEST(DesktopScale, FollowsGdkScaleThenXftDpi)
{
    struct Case {
        const char* gdk;
        const char* dpi;
        double scale;
    } cases[] = {
        {nullptr, nullptr, 1}, {"2", nullptr, 2},  {"2", "96", 2},    {"1.5", "144", 1.5}, {"0", "192", 2},
        {"x", nullptr, 1},     {nullptr, "96", 1}, {nullptr, "120", 1.25}, {nullptr, "72", 1}, {nullptr, "1e300", 8},
        {"9", "nan", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ScaleFrom(c.gdk, c.dpi), c.scale)
            << (c.gdk ? c.gdk : "-") << " / " << (c.dpi ? c.dpi : "-");
}

TEST(DesktopScale, AFixedSizeWindowTakesTheLargestQuarterStepThatFitsItsArea)
{
    struct Case {
        double scale;
        int areaWidth, areaHeight;
        double fitting;
    } cases[] = {
        {2, 1920, 1200, 2},  {2, 1280, 1024, 1.75}, {2, 1280, 800, 1.75}, {2, 1024, 768, 1.5},
        {1.5, 1346, 878, 1.5}, {3, 1920, 1080, 2.25}, {1.3, 800, 600, 1}, {2, 640, 480, 1},
        {1, 640, 480, 1},    {1.3, 1280, 1024, 1.3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FittingScale(c.scale, 673, 439, c.areaWidth, c.areaHeight), c.fitting)
            << c.scale << " on " << c.areaWidth << " x " << c.areaHeight;
}

// Names and patterns alternate between the bars. Each pair becomes "name (pattern)", a tab parts
// the pairs, and several patterns joined by ";" become one group in braces with commas.
TEST(FileDialog, FiltersInTheChoosersForm)
{
    EXPECT_EQ(platform::TFileDialog::ChooserFilter("Win32 Bitmap|*.bmp"), "Win32 Bitmap (*.bmp)");
    EXPECT_EQ(platform::TFileDialog::ChooserFilter("Dyrektywy|*.dyr|Wszystkie|*.a;*.b"),
              "Dyrektywy (*.dyr)\tWszystkie ({*.a,*.b})");
}

// Two ways for a folder to be unusable: /etc/passwd is a file, so nothing can lie below it, and
// /no/such/folder does not exist. Both fall back to HOME.
TEST(FileDialog, ASaveStartsInTheHomeFolderWhereTheOfferedFolderCannotBeWritten)
{
    testsupport::TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    EXPECT_EQ(platform::StartFolder(home.Path().string() + "/x.bmp"), home.Path().string());
    EXPECT_EQ(platform::StartFolder("/etc/passwd/x.bmp"), home.Path().string());
    EXPECT_EQ(platform::StartFolder("/no/such/folder/x.bmp"), home.Path().string());
}

// The two names differ in one thing: schemat.dyr exists and can be written, nowy.dyr would have to
// be created in a folder closed to new files. The first keeps its folder, the second is sent to
// HOME.
TEST(FileDialog, AWritableFileInAFolderWhereNoNewFileCanBeMadeIsOfferedWhereItLies)
{
    namespace fs = std::filesystem;
    testsupport::TempFolder home, folder;
    const fs::path sealed = folder / "sealed";
    fs::create_directory(sealed);
    testsupport::WriteFile(sealed / "schemat.dyr", "saved in place");
    fs::permissions(sealed / "schemat.dyr", fs::perms(0666));
    // Closed only after the file has been written into it, as an ordinary user could not create
    // the file afterwards.
    fs::permissions(sealed, fs::perms(0555));
    // The child runs as another user, who must be able to pass through the outer folder and to
    // write into the home folder.
    fs::permissions(folder.Path(), fs::perms(0755));
    fs::permissions(home.Path(), fs::perms(0777));
    // As an ordinary user: the system's administrator may write anywhere.
    testsupport::ChildOptions options;
    options.unprivileged = true;
    const testsupport::ChildResult result = testsupport::RunChild(
        [&] {
            setenv("HOME", home.Path().c_str(), 1);
            std::printf("%s\n%s\n", platform::StartFolder((sealed / "schemat.dyr").string()).c_str(),
                        platform::StartFolder((sealed / "nowy.dyr").string()).c_str());
            return 0;
        },
        options);
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_EQ(result.out, sealed.string() + "\n" + home.Path().string() + "\n");
}

// The box keeps two texts: the full message and the one shown, which is checked here. The run of
// 400 letters must be broken by an ellipsis (the three bytes searched for), while the start of the
// path, the file's name and the reason remain.
TEST(ErrorDisplay, ALongNameIsShortenedInItsMiddleAndTheReasonStaysInSight)
{
    BoxWatcher boxes;
    const std::string name = "/media/cdrom/" + std::string(400, 'a') + "/pomiar.dyr";
    TApplication::Guarded([&] { throw platform::EFCreateError("Cannot create file " + name + ": Permission denied"); });
    ASSERT_EQ(boxes.seen.size(), 1u);
    const std::string& shown = boxes.seen[0].shown;
    EXPECT_EQ(shown.find(std::string(400, 'a')), std::string::npos);
    EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_EQ(shown.rfind("Cannot create file /media/", 0), 0u) << shown;
    EXPECT_NE(shown.find("pomiar.dyr: Permission denied."), std::string::npos) << shown;
}

// The worker is held between its two pieces so that the cancel is certain to arrive after writing
// has begun. The save then runs to its end, the saved handler is called, and an information box
// tells the user that the cancel came too late.
TEST(BesideWork, ACancelThatComesAfterTheFileWasWrittenSaysTheFileWasSaved)
{
    testsupport::TempFolder folder;
    // A file with a second name is written in place: past its first piece, it is no longer
    // cancelled but finished.
    testsupport::WriteFile(folder / "a.dyr", "old content");
    // The second name also serves as the proof: had the save put a new file in place of a.dyr,
    // b.dyr would still read "old content".
    std::filesystem::create_hard_link(folder / "a.dyr", folder / "b.dyr");
    BoxWatcher boxes;
    Fl_Window window(200, 100);
    window.show();
    platform::TBesideWork work(platform::fltk::HandleOf(&window));
    std::atomic<bool> firstPiece{false}, goOn{false};
    std::atomic<int> passes{0};
    bool saved = false;
    const std::string path = (folder / "a.dyr").string();
    work.StartSave(
        path,
        [&](const platform::TWriteFunction& write) {
            write("new ");
            // The content is made once to measure it, then once more to write it.
            if (++passes < 2)
                return write("content");
            // Reached on the second pass only, after "new " has been handed over for writing. On
            // the first pass the counter becomes 1 and the function has already returned.
            firstPiece = true;
            while (!goOn)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            write("content");
        },
        [&] { saved = true; });
    ASSERT_TRUE(WaitUntil([&] { return firstPiece.load(); }));
    // The cancel has to come before the worker is let go; the other way round, the save could end
    // before it was cancelled.
    work.Cancel();
    goOn = true;
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Information);
    EXPECT_EQ(boxes.seen[0].text, "Za późno na anulowanie: plik " + path + " został już zapisany.");
    EXPECT_TRUE(saved);
    EXPECT_EQ(testsupport::ReadFile(folder / "b.dyr"), "new content");
}

// The writer does not look at the cancel while it waits for the release, so the save stays in its
// cancelling state for as long as the test needs to read the box's text.
TEST(BesideWork, TheProgressBoxSaysTheSaveIsBeingCancelledUntilItHasEnded)
{
    testsupport::TempFolder folder;
    Fl_Window window(200, 100);
    window.show();
    platform::TBesideWork work(platform::fltk::HandleOf(&window));
    std::atomic<bool> release{false};
    work.StartSave((folder / "x.bmp").string(), [&](const platform::TWriteFunction& write) {
        write("x");
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        write("y");
    });
    ASSERT_TRUE(WaitUntil([&] { return work.ProgressBox() != nullptr; }, 2000));
    EXPECT_EQ(work.ProgressText().rfind("Zapisywanie pliku\n", 0), 0u);
    work.Cancel();
    EXPECT_TRUE(WaitUntil([&] { return work.ProgressText() == "Anulowanie…"; }, 2000)) << work.ProgressText();
    EXPECT_NE(work.ProgressBox(), nullptr) << "the save has not ended yet";
    // Let go only after the text and the box have been checked. The save can now end, and it must
    // take its box and whatever it had begun to write with it.
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return !work.Running(); }));
    EXPECT_EQ(work.ProgressBox(), nullptr);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{}) << "no file, no temporary file";
}

// Types the name into the dialog as a user would (after Ctrl+A, with `selectAll`), then presses
// Enter.
static void TypeIntoFileDialog(const std::string& typed, bool selectAll = false)
{
    // Both helpers arrange the answer ahead of time, so they are called before Execute, which does
    // not return until the dialog has closed.
    if (selectAll)
        testsupport::AnswerFileDialog(typed);
    else
        testsupport::TypeIntoFileDialog(typed);
}

// A name without an extension gets the default one, so "wynik" becomes "wynik.bmp". A name with
// its own keeps it, even where the filter does not match, as with "a b.txt". Quotes and blanks are
// plain letters of the name, not marks around it or between several names.
TEST(FileDialog, TheNameTypedIsTheFilesNameQuotesIncluded)
{
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {
        {"my \"best\" view.bmp", "my \"best\" view.bmp"},
        {"wynik", "wynik.bmp"},
        {"a b.txt", "a b.txt"},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        TypeIntoFileDialog(c.typed);
        platform::TSaveDialog dialog;
        dialog.Filter = "Win32 Bitmap|*.bmp";
        dialog.DefaultExt = "bmp";
        // The separator at the end makes this a folder with no name offered, so the result is that
        // folder followed by the typed name.
        dialog.FileName = folder.Path().string() + "/";
        ASSERT_TRUE(dialog.Execute()) << c.typed;
        EXPECT_EQ(dialog.FileName, folder.Path().string() + "/" + c.name);
    }
    // The hook is global; left set, it would answer the dialogs of later tests in the same
    // process.
    platform::fltk::AnswerFileDialogForTests = nullptr;
}

// The offered name is selected, so that a name typed takes its place; a full path typed over
// everything is the file's path, from the root folder.
TEST(FileDialog, TypingReplacesTheOfferedNameAndAFullPathIsTakenAsTyped)
{
    // Two folders, so that the results tell the cases apart: "nowy" replaces just the offered
    // name, stays in the first folder and gets ".bmp", while the full path leads to the second
    // folder with nothing of the offered path before it.
    testsupport::TempFolder folder, elsewhere;
    const std::string offered = folder.Path().string() + "/schemat.bmp";
    const struct {
        std::string typed;
        bool selectAll;
        std::string chosen;
    } cases[] = {
        {"nowy", false, folder.Path().string() + "/nowy.bmp"},
        {elsewhere.Path().string() + "/inny.bmp", true, elsewhere.Path().string() + "/inny.bmp"},
    };
    for (const auto& c : cases) {
        TypeIntoFileDialog(c.typed, c.selectAll);
        platform::TSaveDialog dialog;
        dialog.Filter = "Win32 Bitmap|*.bmp";
        dialog.DefaultExt = "bmp";
        // Offered afresh in each round, as Execute writes the chosen path into the same field.
        dialog.FileName = offered;
        ASSERT_TRUE(dialog.Execute()) << c.typed;
        EXPECT_EQ(dialog.FileName, c.chosen);
    }
    platform::fltk::AnswerFileDialogForTests = nullptr;
}
