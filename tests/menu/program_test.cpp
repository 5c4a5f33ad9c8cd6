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

// Without a display it can reach, the menu says so in one line and ends with status 1; a start
// without even its own name (argc 0) is a start like any other.
TEST(MenuProgram, WithoutADisplayIsAPlainError)
{
    const struct {
        const char* display;  // nullptr: not set at all
        bool noProgramName;
        const char* message;
    } cases[] = {
        {":777", false, "cdmenu: cannot open display \":777\".\n"},
        {"", false, "cdmenu: cannot open display: DISPLAY is not set.\n"},
        {nullptr, false, "cdmenu: cannot open display: DISPLAY is not set.\n"},
        {":777", true, "cdmenu: cannot open display \":777\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DISPLAY " << (c.display ? c.display : "unset")
                                        << (c.noProgramName ? ", argc 0" : ""));
        testsupport::ChildOptions options;
        options.workingFolder = STAGED_CD;
        options.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
        if (c.display)
            options.environment.push_back(std::string("DISPLAY=") + c.display);
        options.noProgramName = c.noProgramName;
        const testsupport::ChildResult result =
            testsupport::RunProgram(std::string(STAGED_CD) + "/cdmenu", {}, options);
        EXPECT_TRUE(result.Exited(1)) << result.Describe();
        EXPECT_EQ(result.err, c.message);
    }

    // With the display, a start without a name opens the window and runs until it is closed.
    testsupport::ChildOptions unnamed;
    unnamed.workingFolder = STAGED_CD;
    unnamed.noProgramName = true;
    unnamed.timeout = std::chrono::milliseconds(6000);
    const testsupport::ChildResult result = testsupport::RunProgram(std::string(STAGED_CD) + "/cdmenu", {}, unnamed);
    EXPECT_TRUE(result.timedOut) << "the menu ended by itself: " << result.Describe();
}
