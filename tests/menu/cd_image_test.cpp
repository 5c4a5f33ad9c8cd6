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
        {"/cdmenu", program},  // on the small toolkit: no qt.conf beside it
        {"/README.txt", page},
        {"/lib", folder},
        {"/Software", folder},
        {"/Software/main.html", page},
        {"/Software/styl.css", page},
        {"/Software/Zoraridaradav", folder},
        {"/Software/Zoraridaradav/Zoraridaradav", program},
        {"/Software/Zoraridaradav/qt.conf", page},
        {"/Software/Zoraridaradav/main.html", page},
        {"/Software/Zoraridaradav/model.png", page},
        {"/Software/Trasownik", folder},
        {"/Software/Trasownik/Trasownik", program},
        {"/Software/Trasownik/qt.conf", page},
        {"/Software/Trasownik/main.html", page},
        {"/Software/Trasownik/trasownik.png", page},
        {"/Software/Wynikator", folder},  // the results viewer's page only: it is not on this CD
        {"/Software/Wynikator/main.html", page},
    };
    std::map<std::string, std::string> outsideLib = ListImage();
    std::erase_if(outsideLib, [](const auto& entry) { return entry.first.rfind("/lib/", 0) == 0; });
    EXPECT_EQ(outsideLib, expected);
}

// What the programs load from lib/: libraries runnable by all, Qt's plugins and only the Polish
// and English texts. The menu shows its pages without a browser engine: none is on the CD.
TEST(CdImage, CarriesTheProgramsLibrariesAndPluginsAndNoBrowserEngine)
{
    const std::map<std::string, std::string> entries = ListImage();
    const char* const required[] = {
        "/lib/libQt6Core.so.6",
        "/lib/libGLU.so.1",
        "/lib/qt6/plugins/platforms/libqxcb.so",
        "/lib/qt6/plugins/xcbglintegrations/libqxcb-glx-integration.so",
        "/lib/qt6/plugins/platforminputcontexts/libcomposeplatforminputcontextplugin.so",
        "/lib/qt6/translations/qtbase_pl.qm",
    };
    for (const char* path : required)
        EXPECT_TRUE(entries.count(path)) << path;
    for (const auto& [path, mode] : entries)
        EXPECT_EQ(path.find("WebEngine"), std::string::npos) << path;

    for (const auto& [path, mode] : entries) {
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_EQ(name.find("devtools"), std::string::npos) << path;
        if (path.find(".so") != std::string::npos) {
            EXPECT_EQ(mode, "-r-xr-xr-x") << path;
        }
        if (path.rfind("/lib/qt6/translations/", 0) == 0 && mode[0] == '-') {
            const bool polishOrEnglish = name.find("_pl.") != std::string::npos ||
                                         name.find("_en.") != std::string::npos || name == "pl.pak" ||
                                         name.rfind("en-", 0) == 0;
            EXPECT_TRUE(polishOrEnglish) << path;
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
