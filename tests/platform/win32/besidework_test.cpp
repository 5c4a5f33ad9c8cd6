// Work beside the window on Windows, under Wine: the job's end on the window's thread with its
// error, the busy cursor and the progress box after a moment, and "Anuluj" clicked as a user
// would.

#include "files.h"
#include "winescreen.h"

#include "platform/application.h"
#include "platform/besidework.h"
#include "platform/errors.h"
#include "platform/messagebox.h"
#include "platform/win32/windowhandle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#undef MessageBox

namespace fs = std::filesystem;
using testsupport::TempFolder;

// The application these tests run in: its title is the progress box's caption and the error
// box's.
char g_name[] = "Platform_dialog_tests";
// The closing null follows the convention of main's argv. The tests pass a count of 1, which
// leaves it out.
char* g_argv[] = {g_name, nullptr};

namespace {

using Clock = std::chrono::steady_clock;

// Runs this thread's messages until `done` holds; false when `timeoutMs` passed first.
template <class F>
bool RunUntil(F done, int timeoutMs = 10000)
{
    // The deadline is compared only after `done` has failed, so a condition that already holds
    // succeeds even with a timeout of 0. A handler that runs long can overrun the limit, since the
    // clock is not read while messages are being dispatched.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        // The wait ends on new input or after 10 ms, because `done` may depend on another thread
        // that sends this one no message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        // The queue is emptied before the next wait: that wait wakes for newly arrived input, and
        // a message seen but left behind would not end it.
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// A program's window, shown, with the arrow as its cursor.
class Window {
public:
    Window()
    {
        // The static's initialiser registers the class once in the process, however many windows
        // the tests make; registering the same name again would fail. The name is a literal, so
        // the pointer outlives the lambda.
        static const wchar_t* const className = [] {
            WNDCLASSEXW type{};
            type.cbSize = sizeof type;
            type.lpfnWndProc = DefWindowProcW;
            type.hInstance = GetModuleHandleW(nullptr);
            // DefWindowProcW puts up the class cursor when the pointer is over the client area, so
            // this arrow is what shows when nothing else sets a cursor.
            type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            type.lpszClassName = L"LumidorTestWindow";
            RegisterClassExW(&type);
            return type.lpszClassName;
        }();
        handle = CreateWindowExW(0, className, L"Okno testu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500,
                                        400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~Window() { DestroyWindow(handle); }

    HWND handle = nullptr;
};

// The pointer moved onto the window (on the X side) near its lower left corner, away from the
// progress box in its middle, and whether the cursor there becomes `cursor`.
bool CursorOverBecomes(HWND window, LPCSTR cursor)
{
    RECT client;
    GetClientRect(window, &client);
    // Twenty pixels in from the left and up from the bottom: a client area 360 high gives (20,
    // 340), which is then turned into screen coordinates for xdotool.
    POINT point{20, client.bottom - 20};
    ClientToScreen(window, &point);
    testsupport::RunOnXSide("xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y));
    // The system's own cursors are shared, so loading one again gives the same handle. That lets
    // the handles be compared, and nothing has to be destroyed.
    const HCURSOR wanted = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(cursor));
    // The cursor changes when this thread answers the window's messages, so they have to be
    // dispatched during the wait.
    return RunUntil([&] { return GetCursor() == wanted; }, 5000);
}

TEST(BesideWork, TheEndRunsOnTheWindowsThreadWithTheJobsErrorShownByTheGuard)
{
    platform::TApplication application(1, g_argv);
    Window owner;
    platform::TBesideWork work(platform::win32::HandleOf(owner.handle));
    const std::thread::id windowThread = std::this_thread::get_id();
    std::thread::id finishedOn;
    // The job spins on this flag, which the window's thread sets. It holds the job open until the
    // second Start has been refused and the user is waiting.
    std::atomic<bool> go{false};
    ASSERT_TRUE(work.Start(
        [&](const platform::TSaveCancel&) {
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            throw platform::EWriteError("Stream write error");
        },
        [&](std::exception_ptr error) {
            // The thread is noted before the rethrow, which leaves the handler. The error that
            // escapes here is the one whose text the box must show.
            finishedOn = std::this_thread::get_id();
            std::rethrow_exception(error);
        }));
    EXPECT_FALSE(work.Start([](const platform::TSaveCancel&) {}, {})) << "a second job while one runs";
    testsupport::SeenBox seen;
    // Started before `go` is set, so the user is already there when the box comes.
    std::jthread user([&] { seen = testsupport::AnswerNextBox(testsupport::ClickOn("OK")); });
    go = true;
    ASSERT_TRUE(RunUntil([&] { return !work.Running(); }));
    // The other thread writes `seen`, so it is read only after the join.
    user.join();
    EXPECT_EQ(finishedOn, windowThread);
    // The box ends the error's text with a full stop: "Stream write error" is shown as "Stream
    // write error."
    EXPECT_EQ(seen.box.text, "Stream write error.");
}

TEST(BesideWork, ASaveThatFailsShowsWhyAndLeavesNothingBehind)
{
    platform::TApplication application(1, g_argv);
    TempFolder folder;
    Window owner;
    platform::TBesideWork work(platform::win32::HandleOf(owner.handle));
    bool ended = false, saved = false;
    testsupport::SeenBox seen;
    std::jthread user([&] { seen = testsupport::AnswerNextBox(testsupport::ClickOn("OK")); });
    // The folder "brak" is not made, so the save fails at creating the file, whatever the writer
    // would have written.
    const std::string path = testsupport::PathText(folder / "brak" / "x.bmp");
    // The third argument is for a save that succeeded, the fourth for the end in either case; here
    // only the fourth may run.
    work.StartSave(path, [](const platform::TWriteFunction& write) { write("BM"); }, [&] { saved = true; },
                   [&] { ended = true; });
    ASSERT_TRUE(RunUntil([&] { return !work.Running(); }));
    user.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(saved);
    EXPECT_EQ(seen.box.text, "Cannot create file " + path + ".");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

TEST(BesideWork, ALongSaveShowsItsBoxAndTheBusyCursorAfterAMomentAndAnulujKeepsTheOldFile)
{
    platform::TApplication application(1, g_argv);
    TempFolder folder;
    testsupport::WriteFile(folder / "x.bmp", "old picture");
    Window owner;
    platform::TBesideWork work(platform::win32::HandleOf(owner.handle));
    // Holds the writer between its two writes, so the save lasts as long as the box, the cursor
    // and the cancel are being examined.
    std::atomic<bool> release{false};
    // Taken before StartSave, so the measured time covers the whole delay of the box.
    const auto started = Clock::now();
    ASSERT_TRUE(work.StartSave(testsupport::PathText(folder / "x.bmp"), [&](const platform::TWriteFunction& write) {
        write("new ");
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        write("picture");
    }));
    ASSERT_TRUE(RunUntil([&] { return work.ProgressBox() != nullptr; }));
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(250)) << "the box came before its delay";
    EXPECT_EQ(work.ProgressText(), "Zapisywanie pliku\n" + testsupport::PathText(folder / "x.bmp"));
    EXPECT_TRUE(CursorOverBecomes(owner.handle, IDC_APPSTARTING));

    // "Anuluj" clicked on the screen: the box says so until the save has given up.
    const HWND box = platform::win32::HwndOf(work.ProgressBox());
    testsupport::XPlace place;
    // The click goes to whatever lies at that point of the screen, so the box must have appeared
    // on the X side first.
    ASSERT_TRUE(testsupport::WaitForXWindow("Platform_dialog_tests", place));
    RECT button;
    GetWindowRect(GetDlgItem(box, IDCANCEL), &button);
    // Clicking from another thread leaves this one free to dispatch the messages the click causes.
    std::thread user([&] {
        testsupport::RunOnXSide("xdotool mousemove " + std::to_string((button.left + button.right) / 2) + " " +
                                std::to_string((button.top + button.bottom) / 2) + " click 1");
    });
    // The result is kept and asserted after the join: a failed ASSERT returns from the test, and
    // destroying a thread not yet joined would end the whole program.
    const bool cancelling = RunUntil([&] { return work.ProgressText() == "Anulowanie…"; });
    user.join();
    ASSERT_TRUE(cancelling) << work.ProgressText();
    EXPECT_NE(work.ProgressBox(), nullptr) << "the save has not ended yet";
    release = true;
    ASSERT_TRUE(RunUntil([&] { return !work.Running(); }));
    EXPECT_TRUE(work.CancelAsked());
    EXPECT_EQ(work.ProgressBox(), nullptr);
    EXPECT_TRUE(platform::OpenMessageBoxes().empty()) << "a cancel is quiet";
    // "new " had been written before the cancel, so the old text shows that unfinished data did
    // not replace the file.
    EXPECT_EQ(testsupport::ReadFile(folder / "x.bmp"), "old picture");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.bmp"}) << "no temporary file left";
    EXPECT_TRUE(CursorOverBecomes(owner.handle, IDC_ARROW));
}

}  // namespace
