// The main program of a window test suite: one application object for all its tests, made with
// the program path the suite chose (add_ui_test_suite's PROGRAM), so that the error box's caption
// is known. Listing the tests (--gtest_list_tests) needs no display.

#include "ui.h"

#include "platform/application.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// The toolkit's own (from its X11 header, which the test framework's names cannot stand beside).
void fl_open_display();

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

}  // namespace testsupport

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    static std::string programPath = testsupport::WindowTestProgram;
    char* appArgv[] = {programPath.data(), nullptr};
    platform::TApplication app(1, appArgv, /*maskFloatingPoint=*/true);
    fl_open_display();
    return RUN_ALL_TESTS();
}
