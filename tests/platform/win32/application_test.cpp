// The application shell on Windows, under Wine with real input: the error box of a handler's
// error, errors waiting their turn, calls posted from other threads, the loop's last resort, the
// floating-point mask and the manifest every program carries.

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/messagebox.h"
#include "platform/win32/messageloop.h"

#include "winescreen.h"

#include <windows.h>
// The system's MessageBox is MessageBoxW here; the name is the program's own box.
#undef MessageBox

#include <float.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using platform::TApplication;
using platform::TLifetime;
using testsupport::AnswerNextBox;
using testsupport::ClickOn;
using testsupport::Key;
using testsupport::SeenBox;

namespace {

char g_program[] = "D:\\Software\\PLATFORM_TESTS.EXE";
char* g_argv[] = {g_program, nullptr};

constexpr UINT WM_FAIL_UNGUARDED = WM_APP + 7;

// A window of the test's own, shown while the loop runs; a user's close (WM_CLOSE) destroys it.
// Asked for WM_FAIL_UNGUARDED, its procedure fails past every guard but the loop's.
class TTestWindow {
public:
    TTestWindow()
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"LumidorShellTestWindow";
        RegisterClassExW(&windowClass);
        Handle = CreateWindowExW(0, L"LumidorShellTestWindow", L"Okno testu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                 400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~TTestWindow()
    {
        if (IsWindow(Handle))
            DestroyWindow(Handle);
    }
    // Closed as the user closes it.
    void Close() const { PostMessageW(Handle, WM_CLOSE, 0, 0); }

    HWND Handle = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_FAIL_UNGUARDED) {
            platform::win32::LoopGuarded([] { throw std::runtime_error("Nothing guarded this handler"); });
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

}  // namespace

TEST(ApplicationTitle, IsTheProgramsNameWithoutFolderAndExtensionInTitleCase)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"D:\\Software\\Trasownik\\TRASOWNIK.EXE", "Trasownik"},
        {"C:/cd/Zoraridaradav.exe", "Zoraridaradav"},
        {"D:\\cd.v2\\cdmenu", "cdmenu"},
        {"PLATFORM_TESTS.tar.exe", "Platform_tests"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ApplicationTitle(c.path), c.title) << c.path;
}

struct ErrorBoxAnswer {
    const char* name;
    testsupport::BoxAnswer answer;
};

void PrintTo(const ErrorBoxAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

class ErrorBox : public testing::TestWithParam<ErrorBoxAnswer> {};

TEST_P(ErrorBox, ShowsAHandlersErrorUnderTheTitleWithItsFullStopUntilAnswered)
{
    TApplication application(1, g_argv);
    const TTestWindow window;
    const TLifetime life;
    SeenBox seen;
    std::thread user([&] {
        seen = AnswerNextBox(GetParam().answer);
        window.Close();
    });
    TApplication::Post(life, [] { throw platform::EFCreateError("Cannot create file D:\\Wyniki\\pomiar.dyr"); });
    EXPECT_EQ(application.Run(), 0);
    user.join();

    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(seen.box.caption, "Platform_tests");
    EXPECT_EQ(seen.box.text, "Cannot create file D:\\Wyniki\\pomiar.dyr.");
    EXPECT_EQ(seen.onScreen, seen.box.text);
    EXPECT_EQ(seen.box.icon, platform::TBoxIcon::Error);
    EXPECT_EQ(seen.box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(application.UnguardedErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ErrorBox,
                         testing::Values(ErrorBoxAnswer{"ClickOnOK", ClickOn("OK")}, ErrorBoxAnswer{"Enter", Key("Return")},
                                         ErrorBoxAnswer{"Space", Key("space")}, ErrorBoxAnswer{"Escape", Key("Escape")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorDisplay, ErrorsWhileABoxIsOpenWaitTheirTurnAndRepeatsAreDropped)
{
    TApplication application(1, g_argv);
    const TTestWindow window;
    const TLifetime life;
    std::vector<SeenBox> seen;
    std::atomic<size_t> openAtTheEnd{99};
    std::atomic<bool> postedHaveRun{false};
    TApplication::Post(life, [] { throw std::runtime_error("First"); });
    std::thread user([&] {
        const auto fail = [&](const char* text) { TApplication::Post(life, [text] { throw std::runtime_error(text); }); };
        seen.push_back(AnswerNextBox([&](const auto& place, void* box) {
            // While the first box is open: the same error twice more, and another.
            for (const char* text : {"First", "First", "Second"})
                fail(text);
            // Once those have run inside the box's loop.
            TApplication::Post(life, [&] { postedHaveRun = true; });
            while (!postedHaveRun)
                std::this_thread::yield();
            ClickOn("OK")(place, box);
        }));
        seen.push_back(AnswerNextBox(ClickOn("OK"), seen.back().box.serial));
        // Runs right after the second box, inside a third one if there were one.
        TApplication::Post(life, [&] {
            openAtTheEnd = platform::OpenMessageBoxes().size();
            window.Close();
        });
        while (openAtTheEnd == 99)
            std::this_thread::yield();
        if (openAtTheEnd != 0)
            AnswerNextBox(ClickOn("OK"), seen.back().box.serial);
    });
    application.Run();
    user.join();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].box.text, "First.");
    EXPECT_EQ(seen[1].box.text, "Second.");
    EXPECT_TRUE(seen[1].answered);
    EXPECT_EQ(openAtTheEnd, 0u);
}

TEST(Post, RunsTheCallOnTheWindowsThreadFromAnyThread)
{
    TApplication application(1, g_argv);
    const TTestWindow window;
    const TLifetime life;
    DWORD ranOn = 0;
    std::thread other([&] {
        TApplication::Post(life, [&] {
            ranOn = GetCurrentThreadId();
            window.Close();
        });
    });
    EXPECT_EQ(application.Run(), 0);
    other.join();
    EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST(Post, DropsTheCallWhenItsReceiverIsGoneBeforeTheLoopGetsToIt)
{
    TApplication application(1, g_argv);
    const TTestWindow window;
    const TLifetime life;
    auto receiver = std::make_unique<TLifetime>();
    bool ran = false;
    std::thread other([&] { TApplication::Post(*receiver, [&] { ran = true; }); });
    other.join();
    receiver.reset();
    TApplication::Post(life, [&] { window.Close(); });
    application.Run();
    EXPECT_FALSE(ran);
}

TEST(MessageLoop, ShowsAndCountsAnErrorThatNoGuardCaught)
{
    TApplication application(1, g_argv);
    const TTestWindow window;
    SeenBox seen;
    std::thread user([&] {
        PostMessageW(window.Handle, WM_FAIL_UNGUARDED, 0, 0);
        seen = AnswerNextBox(Key("Return"));
        window.Close();
    });
    EXPECT_EQ(application.Run(), 0);
    user.join();
    EXPECT_EQ(seen.box.text, "Nothing guarded this handler.");
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(application.UnguardedErrors(), 1);
}

TEST(MessageLoop, EndsAtOnceWithoutAWindow)
{
    TApplication application(1, g_argv);
    EXPECT_EQ(application.Run(), 0);
}

TEST(FloatingPoint, The3DProgramsGetInfinitiesWhereADivisionByZeroWouldTrap)
{
    const unsigned int kept = _controlfp(0, 0);
    // Whoever started the program switched the trap on.
    _clearfp();
    _controlfp(_MCW_EM & ~_EM_ZERODIVIDE, _MCW_EM);
    {
        TApplication application(1, g_argv, true);
        volatile double zero = 0.0;
        EXPECT_TRUE(std::isinf(1.0 / zero));
    }
    _clearfp();
    _controlfp(kept, _MCW_EM);
}

TEST(Manifest, GivesTheCommonControlsOfVersion6AndTheDesktopsScale)
{
    // The program's own activation context sends the common controls to the side-by-side
    // version 6 (Wine's answers "5" to DllGetVersion in both, so the redirection is what tells).
    ACTCTX_SECTION_KEYED_DATA redirection{};
    redirection.cbSize = sizeof redirection;
    EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                         &redirection));
    EXPECT_TRUE(IsProcessDPIAware());
}
