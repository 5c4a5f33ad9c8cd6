// The main program of a window test suite: one application object for all its tests, made with
// the program path the suite chose (add_window_test_suite's PROGRAM), so that the error box's
// caption is known. Listing the tests (--gtest_list_tests) needs no display.

#include "window.h"

#include "platform/appshell.h"
#include "platform/leakcheck.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
// Leaks inside system libraries that the window tests reach through Qt: the D-Bus client, and
// the browser engine with the device monitor and the font configuration it opens.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n"
           "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    static std::string programPath = testsupport::WindowTestProgram;
    static char* appArgv[] = {programPath.data(), nullptr};
    static int appArgc = 1;
    platform::TApplication app(appArgc, appArgv, /*maskFloatingPoint=*/true);
    const int result = RUN_ALL_TESTS();
    platform::KeepLoadedLibraries();
    return result;
}
