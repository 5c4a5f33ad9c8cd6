// The main program of a window test suite: one application object for all its tests, made with
// the program path the suite chose (add_window_test_suite's PROGRAM), so that the error box's
// caption is known. Listing the tests (--gtest_list_tests) needs no display.

#include "window.h"

#include "platform/appshell.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Leaks inside system libraries that the window tests reach through Qt (the D-Bus client).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The OpenGL driver and its helper libraries are unloaded when the display closes; the leak
// checker then no longer sees the driver's own globals and reports the caches they held. Keep
// every library loaded so far in memory until the process ends.
static void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
static void KeepLoadedLibraries() {}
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
    KeepLoadedLibraries();
    return result;
}
