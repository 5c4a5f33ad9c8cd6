// The main program of a window test suite: one application object for all its tests, made with
// the program path the suite chose (add_ui_test_suite's PROGRAM), so that the error box's caption
// is known. Listing the tests (--gtest_list_tests) needs no display.

#include "ui.h"

#include "platform/application.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace testsupport {

void RunEventsFor(int ms)
{
    WaitUntil([] { return false; }, ms);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const auto left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        Fl::wait(left < 0.01 ? left : 0.01);
    }
    return true;
}

namespace {

struct MenuCall {
    std::function<void()> fn;
    std::chrono::steady_clock::time_point until;
};

// Looked at every few milliseconds by whichever loop runs, the menu's own too.
void CallOnceMenuOpens(void* data)
{
    std::unique_ptr<MenuCall> call(static_cast<MenuCall*>(data));
    if (Fl::grab()) {
        call->fn();
    } else if (std::chrono::steady_clock::now() < call->until) {
        Fl::repeat_timeout(0.005, CallOnceMenuOpens, call.release());
    }
}

}  // namespace

void WhenMenuOpens(std::function<void()> fn)
{
    Fl::add_timeout(0.005, CallOnceMenuOpens,
                    new MenuCall{std::move(fn), std::chrono::steady_clock::now() + std::chrono::seconds(10)});
}

namespace {

int g_expectedUnguarded = 0;

// Every handler runs inside the guard: an error that reached the loop itself is a fault.
class GuardCheck : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (const platform::TApplication* application = platform::TApplication::Instance()) {
            EXPECT_LE(application->UnguardedErrors(), g_expectedUnguarded)
                << "errors reached the message loop past every guard";
        }
    }
};

}  // namespace

void ExpectUnguardedErrors(int count)
{
    g_expectedUnguarded += count;
}

}  // namespace testsupport

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    static std::string programPath = testsupport::WindowTestProgram;
    char* appArgv[] = {programPath.data(), nullptr};
    platform::TApplication application(1, appArgv, /*maskFloatingPoint=*/true);
    application.WatchDisplay();
    ::testing::AddGlobalTestEnvironment(new testsupport::GuardCheck);
    return RUN_ALL_TESTS();
}
