// The menu program as a user starts it from the staged CD.

#include "child.h"

#include <gtest/gtest.h>

#include <string>

// The menu reads no command line: options meant for the toolkit or the browser engine are not
// taken either, so a stray "-platform" cannot stop it from opening its window.
TEST(MenuProgram, StartsTheSameWhateverItsCommandLine)
{
    testsupport::ChildOptions options;
    options.workingFolder = STAGED_CD;
    options.timeout = std::chrono::milliseconds(6000);
    const testsupport::ChildResult result =
        testsupport::RunProgram(std::string(STAGED_CD) + "/cdmenu", {"-platform", "nothing-such"}, options);
    EXPECT_TRUE(result.timedOut) << "the menu ended by itself: " << result.Describe();
}
