// The labels' glyphs on Windows: the face the viewer asks for or the one carried beside the
// program, its 255 glyphs built as solid outlines by WGL into a panel's context (Mesa under
// Wine), drawn and read back with glReadPixels.

#include "glpanel/kroj.h"
#include "platform/win32/carriedfaces.h"
#include "platform/win32/oglpanel.h"

#include "files.h"
#include "windows_win32.h"

#include <windows.h>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Width = 400, Height = 200;
constexpr float Em = 100;  // pixels to the glyphs' em square

class KrojTest : public ::testing::Test {
protected:
    testsupport::TopWindow window{Width + 20, Height + 20};
    TOGLPanel panel{window.Handle(), 10, 10, Width, Height};

    // The columns of the back buffer that `text` puts ink in, drawn left-aligned at x = 10 on
    // a baseline at y = 50, the em square Em pixels high.
    std::set<int> InkColumns(TKroj& font, const std::string& text)
    {
        glViewport(0, 0, Width, Height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Width, 0, Height, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(10, 50, 0);
        glScalef(Em, Em, 1);
        glColor3f(1, 1, 1);
        font.Draw(text, true);
        glFinish();
        std::vector<unsigned char> pixels(size_t(Width) * Height);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
        std::set<int> columns;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (pixels[size_t(y) * Width + size_t(x)] > 128)
                    columns.insert(x);
        return columns;
    }
};

TEST_F(KrojTest, TheLabelFaceIsVerdanaOrTheFaceCarriedBesideTheProgram)
{
    ASSERT_FALSE(panel.ContextFailed()) << panel.ContextFailureText();
    TKroj labels("Verdana", panel.DC(), "");
    ASSERT_TRUE(labels.Ready);
    const std::string family = platform::FontFamily(labels.Font);
    EXPECT_TRUE(family == "Verdana" || family == "DejaVu Sans") << family;

    // A face the system has nowhere: the carried one.
    TKroj missing("Krój, którego nie ma", panel.DC(), "");
    ASSERT_TRUE(missing.Ready);
    EXPECT_EQ(platform::FontFamily(missing.Font), "DejaVu Sans");
    EXPECT_EQ(platform::AddCarriedFaces(platform::CarriedFontFolder()), "DejaVu Sans");

    // Without carried faces the system's own stand-in is taken.
    testsupport::TempFolder empty;
    platform::TLogFont request;
    request.Height = TKroj::FontHeight;
    request.FaceName = "Krój, którego nie ma";
    const platform::TFontHandle font = platform::CreateOutlineFont(request, empty.Path().string());
    EXPECT_TRUE(platform::FontLoaded(font));
    EXPECT_NE(platform::FontFamily(font), "DejaVu Sans");
}

TEST_F(KrojTest, EachGlyphListDrawsItsGlyphAndMovesOnByItsAdvance)
{
    TKroj labels("Verdana", panel.DC(), "");
    ASSERT_TRUE(labels.Ready);
    EXPECT_TRUE(glIsList(labels.ListBase) && glIsList(labels.ListBase + 254));

    // Advances in em units, as the labels' centring adds them up.
    const float paren = labels.Metrics['('].gmfCellIncX, one = labels.Metrics['1'].gmfCellIncX;
    EXPECT_GT(paren, 0.2f);
    EXPECT_LT(paren, 0.7f);
    EXPECT_GT(one, 0.4f);
    EXPECT_LT(one, 0.8f);
    EXPECT_GT(labels.Metrics['1'].gmfBlackBoxY, 0.5f);
    EXPECT_EQ(labels.Metrics[255].gmfCellIncX, 0.0f) << "no glyph is built for 255";

    const std::set<int> single = InkColumns(labels, "1");
    ASSERT_FALSE(single.empty()) << "the glyph drew nothing";
    EXPECT_GE(*single.begin(), 10);
    EXPECT_LE(*single.rbegin(), 10 + int(std::ceil(one * Em)));

    // The second glyph starts where the first one's advance ends.
    const int shift = int(std::lround(one * Em));
    const std::set<int> two = InkColumns(labels, "11");
    std::set<int> expected = single;
    for (const int x : single)
        expected.insert(x + shift);
    int differing = 0;
    for (int x = 0; x < Width; ++x)
        differing += two.count(x) != expected.count(x);
    EXPECT_LE(differing, 4) << "columns off the advance";

    // A label as the viewer draws it: nothing past its summed advances.
    const std::set<int> label = InkColumns(labels, "(1)");
    ASSERT_FALSE(label.empty());
    EXPECT_LE(*label.rbegin(), 10 + int(std::ceil((2 * paren + one) * Em)) + 1);
}

}  // namespace
