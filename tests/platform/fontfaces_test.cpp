// Faces by family: which are installed, the fallback where none is, and one toolkit font per
// family, weight and slant.

#include "platform/fltk/fontfaces.h"

#include <gtest/gtest.h>

namespace {

TEST(FontFaces, TheFirstInstalledFamilyIsTakenElseTheFallback)
{
    // DejaVu Sans is installed with the project (fonts-dejavu-core).
    EXPECT_TRUE(platform::FamilyInstalled("DejaVu Sans"));
    EXPECT_TRUE(platform::FamilyInstalled("dejavu sans"));
    EXPECT_TRUE(platform::FamilyInstalled("sans-serif"));
    EXPECT_FALSE(platform::FamilyInstalled("No Such Face Lumidor"));
    EXPECT_FALSE(platform::FamilyInstalled(""));
    EXPECT_EQ(platform::InstalledFamily({"No Such Face Lumidor", "DejaVu Sans", "sans-serif"}, "serif"), "DejaVu Sans");
    EXPECT_EQ(platform::InstalledFamily({"No Such Face Lumidor"}, "DejaVu Sans"), "DejaVu Sans");
}

TEST(FontFaces, OneToolkitFontPerFamilyWeightAndSlant)
{
    const Fl_Font bold = platform::ToolkitFont("DejaVu Sans", true);
    EXPECT_GE(bold, FL_FREE_FONT);
    EXPECT_EQ(platform::ToolkitFont("DejaVu Sans", true), bold);
    EXPECT_NE(platform::ToolkitFont("DejaVu Sans", false), bold);
    EXPECT_NE(platform::ToolkitFont("DejaVu Sans", true, true), bold);
    EXPECT_NE(platform::ToolkitFont("DejaVu Serif", true), bold);
}

}  // namespace
