// The CD image as xorriso reads it back: the tree, the names, the run bits and the volume id.

#include "child.h"

#include <gtest/gtest.h>

#include <fstream>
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
        // "MODE ... 'PATH'", for a link followed by " -> 'TARGET'".
        const size_t quote = line.find('\'');
        const size_t end = quote == std::string::npos ? quote : line.find('\'', quote + 1);
        if (end == std::string::npos)
            continue;
        entries[line.substr(quote + 1, end - quote - 1)] = line.substr(0, 10);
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
        {"/autorun.sh", program},
        {"/cdmenu", program},
        {"/README.txt", page},
        {"/Software", folder},
        {"/Software/main.html", page},
        {"/Software/styl.css", page},
        {"/Software/Zoraridaradav", folder},
        {"/Software/Zoraridaradav/Zoraridaradav", program},
        {"/Software/Zoraridaradav/fonts", folder},  // the labels' face and its licence
        {"/Software/Zoraridaradav/fonts/DejaVuSans.ttf", page},
        {"/Software/Zoraridaradav/fonts/LICENSE.txt", page},
        {"/Software/Zoraridaradav/main.html", page},
        {"/Software/Zoraridaradav/model.png", page},
        {"/Software/Trasownik", folder},
        {"/Software/Trasownik/Trasownik", program},
        {"/Software/Trasownik/main.html", page},
        {"/Software/Trasownik/trasownik.png", page},
        {"/Software/Wynikator", folder},  // the results viewer's page only: it is not on this CD
        {"/Software/Wynikator/main.html", page},
    };
    std::map<std::string, std::string> outsideLib = ListImage();
    std::erase_if(outsideLib, [](const auto& entry) { return entry.first.rfind("/lib/", 0) == 0; });
    EXPECT_EQ(outsideLib, expected);
}

// The programs carry their toolkit and C++ run-time inside: the CD holds no library of a toolkit,
// browser engine or C++ run-time, and whatever library it holds (in lib/) is runnable by all.
TEST(CdImage, CarriesNoToolkitEngineOrRuntimeLibraries)
{
    for (const auto& [path, mode] : ListImage()) {
        const std::string name = path.substr(path.rfind('/') + 1);
        for (const char* absent : {"Qt", "qt", "WebEngine", "fltk", "litehtml", "gumbo", "stdc++", "icu"})
            EXPECT_EQ(name.find(absent), std::string::npos) << path;
        if (name.find(".so") != std::string::npos) {
            EXPECT_EQ(path.rfind("/lib/", 0), 0u) << path;
            EXPECT_EQ(mode, "-r-xr-xr-x") << path;
        }
    }
}

TEST(CdImage, VolumeIdIsLumidorAndJolietNamesAreThere)
{
    const testsupport::ChildResult result = testsupport::RunProgram(XORRISO, {"-indev", CD_IMAGE, "-pvd_info"});
    ASSERT_TRUE(result.Exited(0)) << result.Describe();
    EXPECT_NE(result.out.find("Volume Id    : LUMIDOR\n"), std::string::npos) << result.out;

    // The volume descriptors from sector 16 on: the Joliet one is a supplementary descriptor
    // (type 2) whose escape sequence names UCS-2 ("%/@", "%/C" or "%/E").
    std::string image(64 * 2048, '\0');
    std::ifstream(CD_IMAGE, std::ios::binary).read(image.data(), static_cast<std::streamsize>(image.size()));
    bool joliet = false;
    for (size_t at = 16 * 2048; at + 2048 <= image.size() && image[at] != '\xff'; at += 2048) {
        ASSERT_EQ(image.compare(at + 1, 5, "CD001"), 0);
        const std::string escape = image.substr(at + 88, 3);
        joliet |= image[at] == 2 && (escape == "%/@" || escape == "%/C" || escape == "%/E");
    }
    EXPECT_TRUE(joliet);
}

}  // namespace
