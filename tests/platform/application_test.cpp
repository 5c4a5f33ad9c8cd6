// The application shell on the small toolkit: the error display, calls queued from other
// threads, the loop's last resort, work beside the window, the desktop's scale and the file
// dialogs' filters.

#include "platform/application.h"
#include "platform/besidework.h"
#include "platform/errors.h"
#include "platform/filedialog.h"
#include "platform/scale.h"

#include "boxes.h"
#include "files.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using platform::TApplication;
using testsupport::BoxWatcher;
using testsupport::WaitUntil;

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

TEST(ErrorDisplay, ErrorsWhileABoxIsOpenWaitTheirTurnAndRepeatsAreDropped)
{
    int raised = 0;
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
    helper.join();
    gone.reset();
    ASSERT_TRUE(WaitUntil([&] { return ran > 0; }));
    testsupport::RunEventsFor(50);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(onWindowThread);
}

TEST(QueuedCalls, AnErrorInACallGoesToTheErrorDisplay)
{
    BoxWatcher boxes;
    platform::TLifetime receiver;
    TApplication::Post(receiver, [] { throw std::runtime_error("Queued failure"); });
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Queued failure.");
}

TEST(MessageLoop, AnErrorThatSlipsPastEveryGuardIsShownAndCounted)
{
    BoxWatcher boxes;
    Fl_Window window(100, 100);
    window.show();
    const int before = TApplication::Instance()->UnguardedErrors();
    Fl::add_timeout(0.01, [](void*) { throw std::runtime_error("Unguarded"); });
    Fl::add_timeout(0.2, [](void* w) { static_cast<Fl_Window*>(w)->hide(); }, &window);
    EXPECT_EQ(TApplication::Instance()->Run(), 0);
    EXPECT_EQ(TApplication::Instance()->UnguardedErrors(), before + 1);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Unguarded.");
}

TEST(BesideWork, TheEndRunsOnTheWindowsThreadWithTheWorksError)
{
    BoxWatcher boxes;
    Fl_Window window(200, 100);
    window.show();
    platform::TBesideWork work(&window);
    bool finished = false;
    ASSERT_TRUE(work.Start([](const platform::TSaveCancel&) { throw platform::EWriteError("Stream write error"); },
                           [&](std::exception_ptr error) {
                               finished = true;
                               std::rethrow_exception(error);
                           }));
    EXPECT_FALSE(work.Start([](const platform::TSaveCancel&) {}, {})) << "a second job while one runs";
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Stream write error.");
    EXPECT_FALSE(work.Running());
}

TEST(BesideWork, ALongJobShowsItsBoxAndItsCancelEndsItQuietly)
{
    BoxWatcher boxes;
    Fl_Window window(200, 100);
    window.show();
    platform::TBesideWork work(&window);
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
    work.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(boxes.seen.empty()) << "a cancel is the user's own wish";
    EXPECT_EQ(work.ProgressBox(), nullptr);
}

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

TEST(FileDialog, FiltersInTheChoosersForm)
{
    EXPECT_EQ(platform::TFileDialog::ChooserFilter("Win32 Bitmap|*.bmp"), "Win32 Bitmap (*.bmp)");
    EXPECT_EQ(platform::TFileDialog::ChooserFilter("Dyrektywy|*.dyr|Wszystkie|*.a;*.b"),
              "Dyrektywy (*.dyr)\tWszystkie ({*.a,*.b})");
}

TEST(FileDialog, ASaveStartsInTheHomeFolderWhereTheOfferedFolderCannotBeWritten)
{
    testsupport::TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    EXPECT_EQ(platform::StartFolder(home.Path().string() + "/x.bmp"), home.Path().string());
    EXPECT_EQ(platform::StartFolder("/etc/passwd/x.bmp"), home.Path().string());
    EXPECT_EQ(platform::StartFolder("/no/such/folder/x.bmp"), home.Path().string());
}
