// The topic table and the paths the menu makes from it.

#include "menu/topics.h"

#include "platform/pathnames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(Topics, TableKeepsItsTextsAsTheyStand)
{
    const struct {
        int topic;
        const char* page;
        const char* program;
    } rows[] = {
        {1, "Software\\Zoraridaradav\\main.html", "Software\\Zoraridaradav\\Zoraridaradav.exe"},
        {2, "Software\\Trasownik\\main.html", "Software\\Trasownik\\Trasownik.exe"},
        {3, "Software\\Wynikator\\main.html", "Software\\Wynikator\\Wynikator.exe"},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(Topics[row.topic].PagePath, row.page) << row.topic;
        EXPECT_STREQ(Topics[row.topic].ProgramPath, row.program) << row.topic;
    }
    EXPECT_STREQ(StartPagePath, "Software\\main.html");
    // There is no topic 0: the start button cannot reach the table before a choice.
    EXPECT_THROW(Topics[0], std::out_of_range);
    EXPECT_THROW(Topics[4], std::out_of_range);
}

// The base folder is the current directory with one separator at its end: the separator rule's
// table is in tests/platform/pathnames_test.cpp, the menu's use of it in tests/menu/window_test.cpp.

// A path written with "/" as it is on this system.
std::string OnThisSystem(std::string path)
{
    for (char& c : path)
        c = c == '/' ? platform::PathDelimiter : c;
    return path;
}

TEST(Topics, PathsJoinTheBaseFolderAndTheTablePathTurnedIntoSystemPaths)
{
    struct Case {
        std::string baseFolder;
        const char* tablePath;
        std::string joined;
    };
    std::vector<Case> cases = {
        {OnThisSystem("/media/cdrom/"), StartPagePath, OnThisSystem("/media/cdrom/Software/main.html")},
        {OnThisSystem("/"), Topics[1].ProgramPath, OnThisSystem("/Software/Zoraridaradav/Zoraridaradav.exe")},
        {OnThisSystem("D:/a b;$(x)/"), Topics[2].PagePath, OnThisSystem("D:/a b;$(x)/Software/Trasownik/main.html")},
    };
    // Only the table's backslashes are separators; where the system's separator is "/", one in
    // a folder's name stays a letter.
    if (platform::PathDelimiter == '/')
        cases.push_back({"/mnt/back\\slash/", Topics[3].ProgramPath, "/mnt/back\\slash/Software/Wynikator/Wynikator.exe"});
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.baseFolder, c.tablePath), c.joined) << c.tablePath;
}

}  // namespace
