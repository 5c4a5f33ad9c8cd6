// Outline-font labels on a real Mesa context under Xvfb: the style letters, what Draw leaves
// behind on the matrix stack and the list base, the inert object of a failed glyph build, the
// centring, which way the caps face, and what the glyphs look like when drawn large.

#include "glrecorder.h"
#include "panelwindow.h"
#include "screen.h"
#include "ui.h"

#include "glpanel/keptpicture.h"
#include "glpanel/kroj.h"
#include "platform/fltk/oglpanel.h"
#include "platform/renderingcontext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

using testsupport::ScreenImage;

namespace {

// A window whose client area a viewer panel fills; its context is current.
class KrojTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<testsupport::PanelWindow<TOGLPanel>>(480, 240);
        panel = window->panel;
        window->Show();
        ASSERT_FALSE(HasFatalFailure());
        MakeCurrent();
    }

    void MakeCurrent() { ASSERT_TRUE(panel->DC().Context->MakeCurrent()); }

    // Clears to black and sets a view of x from left to left + width (em units), y to match,
    // z from -1 to 1, looking down -z; white, unlit, depth test on.
    void StartFrame(float left, float width)
    {
        glViewport(0, 0, panel->ClientWidth(), panel->ClientHeight());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float height = width * panel->ClientHeight() / panel->ClientWidth();
        glOrtho(left, left + width, -0.3 * height, 0.7 * height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glColor3f(1, 1, 1);
    }

    // The frame drawn so far, top row first (0xRRGGBB).
    ScreenImage ReadFrame()
    {
        ScreenImage image;
        image.width = panel->ClientWidth();
        image.height = panel->ClientHeight();
        std::vector<std::uint8_t> rgb(std::size_t(image.width) * std::size_t(image.height) * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (int y = image.height - 1; y >= 0; --y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3];
                image.pixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
            }
        return image;
    }

    static bool Lit(std::uint32_t pixel) { return (pixel >> 16 & 0xFF) > 128; }

    static int LitPixels(const ScreenImage& image)
    {
        int lit = 0;
        for (const std::uint32_t p : image.pixels)
            lit += Lit(p);
        return lit;
    }

    std::unique_ptr<testsupport::PanelWindow<TOGLPanel>> window;
    TOGLPanel* panel = nullptr;
};

GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

std::vector<GLfloat> ModelView()
{
    std::vector<GLfloat> m(16);
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

}  // namespace

TEST_F(KrojTest, StyleLettersAreCapitalsAnywhere)
{
    const struct {
        const char* style;
        bool bold, italic, underline;
    } cases[] = {
        {"", false, false, false},   {"B", true, false, false},  {"I", false, true, false},
        {"U", false, false, true},   {"BIU", true, true, true},  {"xUyIzB", true, true, true},
        {"biu", false, false, false}, {"bI", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style \"" << c.style << "\"");
        const TKroj kroj("Verdana", panel->DC(), c.style);
        EXPECT_TRUE(kroj.Ready);
        EXPECT_EQ(kroj.DC.Context, panel->DC().Context);
        EXPECT_EQ(platform::FontBold(kroj.Font), c.bold);
        EXPECT_EQ(platform::FontItalic(kroj.Font), c.italic);
        EXPECT_EQ(platform::FontUnderline(kroj.Font), c.underline);
    }
}

TEST_F(KrojTest, BuildsOneListPerCodeAndFreesThem)
{
    GLuint base = 0;
    {
        const TKroj kroj("Verdana", panel->DC(), "");
        ASSERT_TRUE(kroj.Ready);
        base = kroj.ListBase;
        for (GLuint c = 0; c < 255; ++c)
            ASSERT_TRUE(glIsList(base + c)) << "code " << c;
        EXPECT_GT(kroj.Metrics['1'].gmfCellIncX, 0.0f);
        EXPECT_EQ(kroj.Metrics[0x81].gmfCellIncX, 0.0f);  // no character in the code page
        EXPECT_EQ(kroj.Metrics[255].gmfCellIncX, 0.0f);  // no glyph built for it
    }
    for (GLuint c = 0; c < 255; ++c)
        ASSERT_FALSE(glIsList(base + c)) << "code " << c;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

static_assert(!std::is_copy_constructible_v<TKroj> && !std::is_copy_assignable_v<TKroj>);
static_assert(!std::is_copy_constructible_v<TKeptPicture> && !std::is_copy_assignable_v<TKeptPicture>);

TEST_F(KrojTest, ListsLiveAndDieInThePanelsOwnContext)
{
    // A second window with a panel and a font of its own: both fonts get the same list names,
    // each in its own context.
    auto other = std::make_unique<testsupport::PanelWindow<TOGLPanel>>(200, 100);
    TOGLPanel* const second = other->panel;
    other->Show();
    ASSERT_FALSE(HasFatalFailure());

    MakeCurrent();
    auto first = std::make_unique<TKroj>("Verdana", panel->DC(), "");
    ASSERT_TRUE(second->DC().Context->MakeCurrent());
    std::optional<TKroj> orphan(std::in_place, "Verdana", second->DC(), "");
    ASSERT_TRUE(first->Ready);
    ASSERT_TRUE(orphan->Ready);
    const GLuint firstBase = first->ListBase, secondBase = orphan->ListBase;

    // The first font goes while the other context is current: its own lists go, the other
    // context's stay, and the other context is current again.
    first.reset();
    EXPECT_EQ(platform::TRenderingContext::Current(), second->DC().Context);
    for (GLuint c = 0; c < 255; ++c)
        ASSERT_TRUE(glIsList(secondBase + c)) << "code " << c;
    MakeCurrent();
    for (GLuint c = 0; c < 255; ++c)
        ASSERT_FALSE(glIsList(firstBase + c)) << "code " << c;

    // The second window goes before its font: the lists go with the context, the font forgets
    // them, and its own end later touches nothing of the context current then.
    other.reset();
    EXPECT_FALSE(orphan->Ready);
    EXPECT_EQ(orphan->ListBase, 0u);
    EXPECT_EQ(platform::TRenderingContext::Current(), panel->DC().Context);
    const TKroj mine("Verdana", panel->DC(), "");
    ASSERT_TRUE(mine.Ready);
    glrecorder::Start();
    orphan->Draw("(1)", false);
    EXPECT_TRUE(glrecorder::Stop().empty());
    orphan.reset();
    for (GLuint c = 0; c < 255; ++c)
        ASSERT_TRUE(glIsList(mine.ListBase + c)) << "code " << c;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(KrojTest, DrawLeavesTheStackDepthAndAListBaseOfZero)
{
    TKroj kroj("Verdana", panel->DC(), "");
    ASSERT_TRUE(kroj.Ready);
    StartFrame(-2, 4);
    glTranslatef(0.25f, 0.5f, 0);
    for (const char* text : {"(1)", "", "\xB3", "(3)"})
        for (const bool left : {false, true}) {
            SCOPED_TRACE(testing::Message() << "text \"" << text << "\" left " << left);
            glListBase(7);
            const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
            const std::vector<GLfloat> before = ModelView();
            kroj.Draw(text, left);
            EXPECT_EQ(Integer(GL_LIST_BASE), 0);
            EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
            EXPECT_EQ(ModelView(), before);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

TEST_F(KrojTest, FailedBuildDrawsNothingAndChangesNoState)
{
    // Without a current context no glyph list can be made.
    panel->DC().Context->DoneCurrent();
    TKroj kroj("Verdana", panel->DC(), "");
    MakeCurrent();
    EXPECT_FALSE(kroj.Ready);

    StartFrame(-2, 4);
    glScalef(3, 3, 3);
    glListBase(7);
    const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
    const std::vector<GLfloat> before = ModelView();
    glrecorder::Start();
    kroj.Draw("(1)", false);
    kroj.Draw("(2)", true);
    EXPECT_TRUE(glrecorder::Stop().empty());
    EXPECT_EQ(Integer(GL_LIST_BASE), 7);
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
    EXPECT_EQ(ModelView(), before);
    EXPECT_EQ(LitPixels(ReadFrame()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(KrojTest, DrawPushesCentresCallsTheListsAndResetsTheBase)
{
    TKroj kroj("Verdana", panel->DC(), "");
    ASSERT_TRUE(kroj.Ready);
    const float width = kroj.Metrics['('].gmfCellIncX + kroj.Metrics['1'].gmfCellIncX +
                        kroj.Metrics[')'].gmfCellIncX;
    ASSERT_GT(width, 0.5f);
    const double base = kroj.ListBase;
    const struct {
        const char* text;
        bool left;
        std::vector<TGLCall> calls;
    } cases[] = {
        {"(1)", false, {{"glPushMatrix", {}}, {"glTranslatef", {-0.5f * width, 0, 0}},
                        {"glListBase", {base}}, {"glCallLists", {3, GL_UNSIGNED_BYTE}},
                        {"glListBase", {0}}, {"glPopMatrix", {}}}},
        {"(1)", true, {{"glPushMatrix", {}}, {"glListBase", {base}},
                       {"glCallLists", {3, GL_UNSIGNED_BYTE}}, {"glListBase", {0}}, {"glPopMatrix", {}}}},
        {"", false, {{"glPushMatrix", {}}, {"glTranslatef", {-0.0, 0, 0}}, {"glListBase", {base}},
                     {"glCallLists", {0, GL_UNSIGNED_BYTE}}, {"glListBase", {0}}, {"glPopMatrix", {}}}},
        // Code 255 has no glyph: it calls no list (the one after the font's belongs to someone
        // else) and takes no room.
        {"\xFF", false, {{"glPushMatrix", {}}, {"glTranslatef", {-0.0, 0, 0}}, {"glListBase", {base}},
                         {"glCallLists", {0, GL_UNSIGNED_BYTE}}, {"glListBase", {0}}, {"glPopMatrix", {}}}},
        {"(\xFF" "1)", false, {{"glPushMatrix", {}}, {"glTranslatef", {-0.5f * width, 0, 0}},
                               {"glListBase", {base}}, {"glCallLists", {3, GL_UNSIGNED_BYTE}},
                               {"glListBase", {0}}, {"glPopMatrix", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" left " << c.left);
        glrecorder::Start();
        kroj.Draw(c.text, c.left);
        const std::vector<TGLCall> calls = glrecorder::Stop();
        EXPECT_TRUE(calls == c.calls);
    }
    // The lists translate by the advances: the first glyph starts at the origin left aligned,
    // half the text's width to the left of it centred.
    auto leftmost = [&](bool leftAligned) {
        StartFrame(-2, 4);  // 4 em across the panel
        kroj.Draw("(1)", leftAligned);
        const ScreenImage frame = ReadFrame();
        for (int x = 0; x < frame.width; ++x)
            for (int y = 0; y < frame.height; ++y)
                if (Lit(frame.Pixel(x, y)))
                    return x;
        return -1;
    };
    const float perEm = panel->ClientWidth() / 4.0f;
    EXPECT_NEAR(leftmost(true) - leftmost(false), 0.5f * width * perEm, 1.5f);
}

TEST_F(KrojTest, FrontCapFacesFromPlusZAndBackCapFromMinusZ)
{
    TKroj kroj("Verdana", panel->DC(), "");
    ASSERT_TRUE(kroj.Ready);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Depth in this view: z = 0 is 0.5, z = -0.1 is 0.55, z = +0.1 is 0.45.
    const struct {
        const char* view;
        float turn;
        float depth;
    } cases[] = {{"from +z", 0, 0.5f}, {"from -z", 180, 0.45f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        StartFrame(-0.5f, 1.5f);
        glRotatef(c.turn, 0, 1, 0);
        kroj.Draw("I", true);
        // The nearest surface in the middle of the stem of "I".
        const float stem = c.turn == 0 ? kroj.Metrics['I'].gmfCellIncX / 2 : -kroj.Metrics['I'].gmfCellIncX / 2;
        const int px = static_cast<int>((stem + 0.5f) / 1.5f * panel->ClientWidth());
        const float height = 1.5f * panel->ClientHeight() / panel->ClientWidth();
        const int py = static_cast<int>((0.3f * height + 0.35f) / height * panel->ClientHeight());
        GLfloat depth = -1;
        glReadBuffer(GL_BACK);
        glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.depth, 0.002f);
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(KrojTest, CodePageLettersDrawAndGapsDrawNothing)
{
    TKroj kroj("Verdana", panel->DC(), "");
    ASSERT_TRUE(kroj.Ready);
    const struct {
        const char* text;
        bool drawn;
    } cases[] = {{"\xB3", true}, {"\xB9", true}, {"\x8C", true}, {"\x81", false}, {"\x01", false}, {" ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(static_cast<unsigned char>(c.text[0])));
        StartFrame(-1, 2);
        kroj.Draw(c.text, false);
        EXPECT_EQ(LitPixels(ReadFrame()) > 100, c.drawn);
    }
}

// Counts the separate lit runs along a column of the image, top to bottom.
int RunsDown(const ScreenImage& image, int x)
{
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.height; ++y) {
        const bool lit = (image.Pixel(x, y) >> 16 & 0xFF) > 128;
        runs += lit && !inside;
        inside = lit;
    }
    return runs;
}

int RunsAcross(const ScreenImage& image, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width; ++x) {
        const bool lit = (image.Pixel(x, y) >> 16 & 0xFF) > 128;
        runs += lit && !inside;
        inside = lit;
    }
    return runs;
}

TEST_F(KrojTest, LabelsDrawnLargeHaveOpenHolesAndWholeCurves)
{
    TKroj kroj("Verdana", panel->DC(), "");
    ASSERT_TRUE(kroj.Ready);
    const int width = panel->ClientWidth(), height = panel->ClientHeight();
    const char* dir = std::getenv("LUMIDOR_PICTURES");
    for (const char* label : {"(1)", "(2)", "(3)", "8"}) {
        SCOPED_TRACE(label);
        StartFrame(-1.2f, 2.4f);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_CULL_FACE);
        glRotatef(-25, 1, 0, 0);
        glRotatef(20, 0, 1, 0);
        kroj.Draw(label, false);
        glDisable(GL_CULL_FACE);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        const ScreenImage lit = ReadFrame();
        if (dir) {
            std::string name = label;
            std::erase(name, '(');
            std::erase(name, ')');
            lit.SavePng(std::string(dir) + "/label-" + name + ".png");
        }

        // Flat and straight on: the outline as a silhouette.
        StartFrame(-1.2f, 2.4f);
        kroj.Draw(label, false);
        const ScreenImage flat = ReadFrame();
        const int middle = width / 2;
        if (std::string(label) == "8") {
            // Two holes: three strokes down the middle.
            EXPECT_EQ(RunsDown(flat, middle), 3);
        } else {
            // Across the middle height: "(", the digit's stroke(s), ")", each a curve, not filled
            // between its ends.
            const float shown = 2.4f * height / width;  // em units shown
            const int y = static_cast<int>(height * (1 - (0.3f * shown + 0.35f) / shown));
            EXPECT_GE(RunsAcross(flat, y), 3);
            EXPECT_LE(RunsAcross(flat, y), 4);
            EXPECT_GT(LitPixels(lit), 1000);
        }
    }
}
