// One application object for all window tests. Its program path is fixed so that the error
// box's caption is known: "Glpanel_tests".

#include "platform/appshell.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    static char programPath[] = "/media/cdrom/Software/GLPANEL_TESTS.bin";
    static char* appArgv[] = {programPath, nullptr};
    static int appArgc = 1;
    platform::TApplication app(appArgc, appArgv, /*maskFloatingPoint=*/true);
    return RUN_ALL_TESTS();
}
