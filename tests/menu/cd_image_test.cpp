// The CD image as xorriso reads it back: the tree, the names, the run bits and the volume id.

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// Path -> mode ("-r-xr-xr-x") of every file and folder in the image, by its Rock Ridge names.
std::map<std::string, std::string> ListImage()
{
    const testsupport::ChildResult result =
        testsupport::RunProgram(XORRISO, {"-indev", CD_IMAGE, "-find", "/", "-exec", "lsdl"});
    EXPECT_TRUE(result.Exited(0)) << result.Describe();
    std::map<std::string, std::string> entries;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t quote = line.find('\'');
        if (quote == std::string::npos || line.size() < quote + 2)
            continue;
        entries[line.substr(quote + 1, line.size() - quote - 2)] = line.substr(0, 10);
    }
    return entries;
}

TEST(CdImage, HoldsTheMenuTheProgramsAtTheTablesPathsAndThePages)
{
    const char* const program = "-r-xr-xr-x";
    const char* const page = "-r--r--r--";
    const char* const folder = "dr-xr-xr-x";
    const std::map<std::string, std::string> expected = {
        {"/", folder},
        {"/cdmenu", program},
        {"/Software", folder},
        {"/Software/main.html", page},
        {"/Software/styl.css", page},
        {"/Software/Zoraridaradav", folder},
        {"/Software/Zoraridaradav/Zoraridaradav", program},
        {"/Software/Zoraridaradav/main.html", page},
        {"/Software/Zoraridaradav/model.png", page},
        {"/Software/Trasownik", folder},
        {"/Software/Trasownik/Trasownik", program},
        {"/Software/Trasownik/main.html", page},
        {"/Software/Trasownik/trasownik.png", page},
        {"/Software/Wynikator", folder},  // the results viewer's page only: it is not on this CD
        {"/Software/Wynikator/main.html", page},
    };
    EXPECT_EQ(ListImage(), expected);
}

TEST(CdImage, VolumeIdIsLumidorAndJolietNamesAreThere)
{
    const testsupport::ChildResult result = testsupport::RunProgram(XORRISO, {"-indev", CD_IMAGE, "-pvd_info"});
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_NE(result.out.find("Volume Id    : LUMIDOR\n"), std::string::npos) << result.out;

    // The volume descriptors from sector 16 on: the Joliet one is a supplementary descriptor
    // (type 2) whose escape sequence names UCS-2 ("%/@", "%/C" or "%/E").
    const std::string image = testsupport::ReadFile(CD_IMAGE);
    bool joliet = false;
    for (size_t at = 16 * 2048; at + 2048 <= image.size() && image[at] != '\xff'; at += 2048) {
        ASSERT_EQ(image.compare(at + 1, 5, "CD001"), 0);
        const std::string escape = image.substr(at + 88, 3);
        joliet |= image[at] == 2 && (escape == "%/@" || escape == "%/C" || escape == "%/E");
    }
    EXPECT_TRUE(joliet);
}

}  // namespace
