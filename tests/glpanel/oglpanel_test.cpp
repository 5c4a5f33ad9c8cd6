// The OpenGL panel in real windows with a real Mesa context: the paint cycle's order, the
// continuous redraw and its rest, the ordinary panel look, design mode, errors raised by
// handlers, a display that gives no context, and the mouse on the panel.

#include "platform/fltk/oglpanel.h"
#include "platform/application.h"
#include "platform/renderingcontext.h"
#include "platform/fltk/screeninfo.h"

#include "boxes.h"
#include "panelwindow.h"
#include "screen.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::TApplication;
using platform::TRenderingContext;
using testsupport::BoxWatcher;
using testsupport::GrabScreen;
using testsupport::RunEventsFor;
using testsupport::WaitDrawn;
using testsupport::WaitUntil;

namespace {

// A main window whose client area the panel fills.
template <class Panel>
struct Form : testsupport::PanelWindow<Panel> {
    explicit Form(bool designing = false) : testsupport::PanelWindow<Panel>(40, 40, 240, 180, designing) {}
};

// Switches OpenGL painting on where the variant has a switch.
template <class Panel>
void Enable(Panel* panel)
{
    if constexpr (std::is_same_v<Panel, TOGLPanel>)
        panel->SetWriteME(true);
}

std::uint32_t ScreenPixel(const Fl_Widget* widget, int x, int y)
{
    return GrabScreen(widget, x, y, 1, 1).Pixel(0, 0);
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 2)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

std::uint32_t Rgb(Fl_Color colour)
{
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(colour, r, g, b);
    return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

std::string Describe(std::uint32_t c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(c));
    return text;
}

// Dark pixels in a band across the panel's middle: text drawn there.
int TextPixels(const Fl_Widget* panel)
{
    const testsupport::ScreenImage band = GrabScreen(panel, 4, panel->h() / 2 - 10, panel->w() - 8, 20);
    int dark = 0;
    for (std::uint32_t p : band.pixels)
        dark += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 300;
    return dark;
}

template <class Panel>
class BothVariants : public ::testing::Test {};
using Variants = ::testing::Types<TOGLPanel, TOGLPanel_safe>;
TYPED_TEST_SUITE(BothVariants, Variants);

TYPED_TEST(BothVariants, ContextIsCurrentWhenTheConstructorReturns)
{
    {
        Form<TypeParam> form;  // not shown yet
        const TPanelDC& dc = form.panel->DC();
        ASSERT_EQ(dc.Surface, form.panel);
        ASSERT_NE(dc.Context, nullptr);
        EXPECT_EQ(TRenderingContext::Current(), dc.Context);
        EXPECT_FALSE(form.panel->ContextFailed());
        EXPECT_NE(glGetString(GL_VERSION), nullptr);

        // The owner can build display lists before the first paint.
        const GLuint list = glGenLists(1);
        ASSERT_NE(list, 0u);
        glNewList(list, GL_COMPILE);
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glVertex2f(0, 1);
        glEnd();
        glEndList();
        EXPECT_TRUE(glIsList(list));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        // The buffers the panel's pixel format asks for, as the context really has them.
        GLint depth = 0, stencil = 0, red = 0, alpha = 0;
        GLboolean doubleBuffered = GL_FALSE;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_ALPHA_BITS, &alpha);
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        EXPECT_GE(depth, 16);
        EXPECT_GE(stencil, 1);
        EXPECT_GE(red, 8);
        EXPECT_GE(alpha, 8);
        EXPECT_EQ(doubleBuffered, GL_TRUE);
        EXPECT_TRUE(form.panel->FirstPaint());

        // The lists made before the window existed are there once it shows.
        form.Show();
        ASSERT_TRUE(dc.Context->MakeCurrent());
        EXPECT_TRUE(glIsList(list));
    }
    EXPECT_EQ(TRenderingContext::Current(), nullptr);
}

TYPED_TEST(BothVariants, SetUpRunsOnceBeforeTheFirstDrawWithTheViewportSet)
{
    Form<TypeParam> form;
    std::vector<std::string> log;
    Fl_Widget* setUpSender = nullptr;
    GLint setUpViewport[4] = {};
    form.panel->UstawienieRC = [&](Fl_Widget* sender) {
        log.push_back("setup");
        setUpSender = sender;
        EXPECT_EQ(TRenderingContext::Current(), form.panel->DC().Context);
        glGetIntegerv(GL_VIEWPORT, setUpViewport);
    };
    form.panel->Odrysowanie = [&](Fl_Widget* sender) {
        log.push_back("draw");
        EXPECT_EQ(sender, form.panel);
    };
    Enable(form.panel);
    form.Show();

    ASSERT_TRUE(WaitUntil([&] { return log.size() >= 6; }));
    EXPECT_EQ(log.front(), "setup");
    EXPECT_EQ(std::count(log.begin(), log.end(), "setup"), 1);
    EXPECT_EQ(setUpSender, form.panel);
    EXPECT_EQ(setUpViewport[2], form.panel->w());
    EXPECT_EQ(setUpViewport[3], form.panel->h());
    EXPECT_FALSE(form.panel->FirstPaint());
}

TYPED_TEST(BothVariants, LateSetUpRunsOnceOnTheNextPaintBeforeTheDraw)
{
    Form<TypeParam> form;
    std::vector<std::string> log;
    form.panel->Odrysowanie = [&](Fl_Widget*) { log.push_back("draw"); };
    Enable(form.panel);
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return log.size() >= 3; }));
    EXPECT_TRUE(form.panel->FirstPaint());

    form.panel->UstawienieRC = [&](Fl_Widget*) { log.push_back("setup"); };
    const size_t assignedAt = log.size();
    ASSERT_TRUE(WaitUntil([&] { return log.size() >= assignedAt + 6; }));
    ASSERT_EQ(std::count(log.begin(), log.end(), "setup"), 1);
    const auto setUp = std::find(log.begin(), log.end(), "setup");
    EXPECT_GE(setUp - log.begin(), static_cast<std::ptrdiff_t>(assignedAt));
    ASSERT_NE(setUp + 1, log.end());
    EXPECT_EQ(*(setUp + 1), "draw");
    EXPECT_FALSE(form.panel->FirstPaint());
}

TYPED_TEST(BothVariants, WithoutHandlersTheLoopGoesOnAndNothingIsSwapped)
{
    Form<TypeParam> form;
    Enable(form.panel);
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return form.panel->GLPaints() >= 20; }));
    EXPECT_EQ(form.panel->Swaps(), 0);
    EXPECT_TRUE(form.panel->FirstPaint());
}

TYPED_TEST(BothVariants, FramesReachTheScreenAndFollowTheSize)
{
    Form<TypeParam> form;
    GLint viewport[4] = {};
    form.panel->UstawienieRC = [](Fl_Widget*) { glClearColor(1.0f, 0.5f, 0.0f, 1.0f); };
    form.panel->Odrysowanie = [&](Fl_Widget*) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    Enable(form.panel);
    form.Show();

    const std::uint32_t orange = 0xFF8000;
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(form.panel, 120, 90), orange); }))
        << Describe(ScreenPixel(form.panel, 120, 90));

    form.owner.size(320, 200);
    EXPECT_TRUE(WaitUntil([&] { return viewport[2] == 320 && viewport[3] == 200; }))
        << viewport[2] << "x" << viewport[3];
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(form.panel, 310, 190), orange); }));
    EXPECT_EQ(form.panel->OrdinaryPaints(), 0);
}

TYPED_TEST(BothVariants, SettledPictureRestsUntilSomethingChanges)
{
    Form<TypeParam> form;
    std::uint32_t colour = 0x0000FF;
    int frames = 0;
    form.panel->Odrysowanie = [&](Fl_Widget*) {
        ++frames;
        glClearColor((colour >> 16) / 255.0f, (colour >> 8 & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        form.panel->PictureSettled();
    };
    Enable(form.panel);
    form.Show();
    // Resting and quiet (an earlier test's window going away may expose it once more), then
    // drawing nothing at all.
    int before = 0;
    const auto quietFor = [&](int ms) {
        before = frames;
        return !WaitUntil([&] { return frames > before; }, ms);
    };
    ASSERT_TRUE(WaitUntil([&] { return frames > 0 && form.panel->Resting() && quietFor(300); }))
        << "a settled panel goes on drawing";
    EXPECT_TRUE(quietFor(1000)) << "a settled panel goes on drawing";

    // Each of these asks for one frame, which settles again.
    Fl_Window other(400, 300, 100, 60);
    other.end();
    other.show();
    ASSERT_TRUE(WaitUntil([&] { return form.panel->Resting() && quietFor(300); }));
    struct Wake {
        const char* what;
        std::function<void()> make;
    } const wakes[] = {
        {"the owner's change", [&] { colour = 0x00FF00; form.panel->PictureChanged(); }},
        {"the mouse over the panel", [&] { testsupport::MoveMouseTo(form.panel, 20, 20); }},
        // The key goes to the window under the pointer.
        {"a key pressed in the window", [&] { testsupport::PressKey('a'); }},
        {"the mouse over another window of the program", [&] { testsupport::MoveMouseTo(&other, 30, 30); }},
        {"a click in another window of the program", [&] { testsupport::ClickAt(&other, 40, 30); }},
        {"a resize", [&] { form.owner.size(form.owner.w() + 10, form.owner.h()); }},
    };
    for (const Wake& wake : wakes) {
        SCOPED_TRACE(wake.what);
        before = frames;
        wake.make();
        EXPECT_TRUE(WaitUntil([&] { return frames > before && form.panel->Resting(); }));
    }
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(form.panel, 20, 20), 0x00FF00); }));
}

TYPED_TEST(BothVariants, PanelLargerThanTheScreenDrawsAScreenfulAtMost)
{
    Form<TypeParam> form;
    GLint viewport[4] = {};
    // Red in the top left corner of the viewport, white elsewhere.
    form.panel->Odrysowanie = [&](Fl_Widget*) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glRectf(-1, 0.99f, -0.99f, 1);
    };
    Enable(form.panel);
    form.Show();
    const int screenW = platform::ScreenWidth(), screenH = platform::ScreenHeight();
    form.owner.resize(0, 0, screenW * 4, screenH * 4);
    ASSERT_TRUE(WaitUntil([&] { return viewport[2] == screenW * 4; }));

    // The viewport covers the whole panel, but the drawn part is a screenful.
    EXPECT_EQ(form.panel->DrawablePixels(), (TPixelSize{screenW, screenH}));
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], screenH - screenH * 4);
    EXPECT_EQ(viewport[3], screenH * 4);
    // The panel's top left corner is the viewport's.
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(form.panel, 2, 2), 0xFF0000); }))
        << Describe(ScreenPixel(form.panel, 2, 2));
}

TEST(ViewerPanel, WriteMEOffPaintsTheOrdinaryPanelAndSwitchingItOnWaitsForAPaint)
{
    Form<TOGLPanel> form;
    int handlerCalls = 0;
    form.panel->UstawienieRC = [&](Fl_Widget*) { ++handlerCalls; };
    form.panel->Odrysowanie = [&](Fl_Widget*) { ++handlerCalls; };
    form.panel->SetCaption("Podgląd");
    EXPECT_FALSE(form.panel->WriteME());
    EXPECT_TRUE(form.panel->DoubleBuffered());
    form.Show();

    ASSERT_TRUE(WaitUntil([&] { return form.panel->OrdinaryPaints() >= 1; }));
    // The panel look: panel colour inside the bevel, the caption's dark text in the middle.
    const std::uint32_t panelColour = Rgb(form.panel->color());
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(form.panel, 6, 6), panelColour); }))
        << Describe(ScreenPixel(form.panel, 6, 6));
    EXPECT_TRUE(WaitUntil([&] { return TextPixels(form.panel) > 10; })) << "no caption drawn";

    // No self-invalidation: the ordinary paints stop. (The waits prove that nothing follows.)
    RunEventsFor(200);
    const int ordinary = form.panel->OrdinaryPaints();
    RunEventsFor(300);
    EXPECT_EQ(form.panel->OrdinaryPaints(), ordinary);

    // Switching WriteME on paints nothing by itself (the wait proves that nothing follows).
    form.panel->SetWriteME(true);
    RunEventsFor(300);
    EXPECT_EQ(form.panel->GLPaints(), 0);
    EXPECT_EQ(form.panel->OrdinaryPaints(), ordinary);
    EXPECT_EQ(handlerCalls, 0);

    // The next paint the window system asks for starts the continuous redraw.
    form.owner.hide();
    form.owner.show();
    ASSERT_TRUE(WaitUntil([&] { return form.panel->GLPaints() >= 10; }));
    EXPECT_GE(handlerCalls, 10);

    // Off again: the next paint is an ordinary one, then the redraw stops.
    form.panel->SetWriteME(false);
    const int ordinaryBefore = form.panel->OrdinaryPaints();
    ASSERT_TRUE(WaitUntil([&] { return form.panel->OrdinaryPaints() > ordinaryBefore; }));
    const int glPaints = form.panel->GLPaints();
    // Nothing to wait for: this proves that no OpenGL paint follows.
    RunEventsFor(300);
    EXPECT_EQ(form.panel->GLPaints(), glPaints);
}

TEST(SafePanel, PaintArrivingDuringAPaintGetsTheOrdinaryLookAndTheFrameStillCompletes)
{
    Form<TOGLPanel_safe> form;
    int draws = 0;
    int depth = 0;
    int maxDepth = 0;
    int nestedOrdinary = -1;
    bool paintingInside = false;
    int swapsSeenByNextDraw = -1;
    bool backBufferKept = false;
    form.panel->UstawienieRC = [](Fl_Widget*) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glEnable(GL_DEPTH_TEST);
    };
    form.panel->Odrysowanie = [&](Fl_Widget*) {
        ++draws;
        maxDepth = std::max(maxDepth, ++depth);
        glClear(GL_COLOR_BUFFER_BIT);
        if (draws == 5) {
            // Like the generator's draw handler: a paint is asked for while the loop runs.
            paintingInside = form.panel->Painting();
            const int before = form.panel->OrdinaryPaints();
            form.panel->redraw();
            (void)WaitUntil([&] { return form.panel->OrdinaryPaints() > before; });
            nestedOrdinary = form.panel->OrdinaryPaints() - before;
            // The panel look went to the front buffer: this frame's back buffer and the
            // drawing state are as the handler left them.
            GLint drawBuffer = 0;
            glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
            backBufferKept = drawBuffer == GL_BACK && glIsEnabled(GL_DEPTH_TEST);
            GLubyte pixel[4] = {};
            glReadBuffer(GL_BACK);
            glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            backBufferKept = backBufferKept && pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255;
        } else if (draws == 6) {
            swapsSeenByNextDraw = form.panel->Swaps();
        }
        --depth;
        Fl::check();  // as the generator's draw handler ends
    };
    form.Show();

    ASSERT_TRUE(WaitUntil([&] { return draws >= 20; }));
    EXPECT_TRUE(paintingInside);
    EXPECT_GE(nestedOrdinary, 1);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(backBufferKept);
    EXPECT_EQ(swapsSeenByNextDraw, 5);
    EXPECT_FALSE(form.panel->Painting());
    // The frames' swaps cover the panel look drawn in between.
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(form.panel, 120, 90), 0x0000FF); }));
}

TYPED_TEST(BothVariants, DesignModeIsAnOrdinaryPanelWithoutOpenGL)
{
    Form<TypeParam> form(/*designing=*/true);
    int handlerCalls = 0;
    form.panel->UstawienieRC = [&](Fl_Widget*) { ++handlerCalls; };
    form.panel->Odrysowanie = [&](Fl_Widget*) { ++handlerCalls; };
    Enable(form.panel);
    BoxWatcher boxes;
    form.Show();

    ASSERT_TRUE(WaitUntil([&] { return form.panel->OrdinaryPaints() >= 1; }));
    RunEventsFor(200);  // proves that no handler runs after all
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(form.panel->GLPaints(), 0);
    EXPECT_EQ(form.panel->DC().Surface, nullptr);
    EXPECT_EQ(form.panel->DC().Context, nullptr);
    EXPECT_FALSE(form.panel->FirstPaint());
    EXPECT_FALSE(form.panel->ContextFailed());
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(form.panel->Caption(), "");
    EXPECT_TRUE(Near(ScreenPixel(form.panel, 6, 6), Rgb(form.panel->color())))
        << Describe(ScreenPixel(form.panel, 6, 6));
    EXPECT_EQ(TextPixels(form.panel), 0) << "an empty panel shows no name";
}

TYPED_TEST(BothVariants, DrawErrorIsShownThenTheRedrawGoesOn)
{
    Form<TypeParam> form;
    int draws = 0;
    form.panel->Odrysowanie = [&](Fl_Widget*) {
        if (++draws == 3)
            throw std::runtime_error("Boom");
    };
    Enable(form.panel);

    // While the box is open no OpenGL paint runs, and the safe panel still counts as painting.
    int glPaintsAtOpen = -1;
    int glPaintsAtClose = -1;
    bool paintingWhileOpen = false;
    BoxWatcher boxes(
        200,
        [&] {
            glPaintsAtOpen = form.panel->GLPaints();
            if constexpr (std::is_same_v<TypeParam, TOGLPanel_safe>)
                paintingWhileOpen = form.panel->Painting();
        },
        [&] { glPaintsAtClose = form.panel->GLPaints(); });
    form.Show();

    ASSERT_TRUE(WaitUntil([&] { return draws >= 15; }));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Boom.");
    EXPECT_EQ(boxes.seen[0].caption, "Glpanel_tests");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    EXPECT_EQ(glPaintsAtOpen, 3);
    EXPECT_EQ(glPaintsAtClose, 3);
    if constexpr (std::is_same_v<TypeParam, TOGLPanel_safe>) {
        EXPECT_TRUE(paintingWhileOpen);
        EXPECT_FALSE(form.panel->Painting());
    }
    // The failing frame was not swapped; every other one was.
    EXPECT_EQ(form.panel->Swaps(), form.panel->GLPaints() - 1);
}

TYPED_TEST(BothVariants, HandlerThatTakesThePanelAlongIsReportedWithoutCrossingTheEventLoop)
{
    auto form = std::make_unique<Form<TypeParam>>();
    form->panel->Odrysowanie = [&](Fl_Widget*) {
        form.reset();  // the window closes, and the panel goes with it
        throw std::runtime_error("Gone");
    };
    Enable(form->panel);
    BoxWatcher boxes;
    const int unguarded = TApplication::Instance()->UnguardedErrors();
    form->owner.show();  // not waited for: the window may be gone by then

    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Gone.");
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(TApplication::Instance()->UnguardedErrors(), unguarded);
    // The loop goes on.
    bool timer = false;
    Fl::add_timeout(0.01, [](void* flag) { *static_cast<bool*>(flag) = true; }, &timer);
    EXPECT_TRUE(WaitUntil([&] { return timer; }));
}

// A panel whose pixel format asks for what no display gives: two hundred auxiliary buffers.
class TImpossiblePanel : public TOGLPanelBase {
public:
    TImpossiblePanel(Fl_Group* owner, int X, int Y, int W, int H, bool designing)
        : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Safe, Format())
    {
    }

private:
    static platform::PixelFormatDescriptor Format()
    {
        platform::PixelFormatDescriptor format = PanelPixelFormat;
        format.cAuxBuffers = 200;
        return format;
    }
};

TEST(NoContext, PanelSaysSoInPlainWordsOnceAndTheWindowStaysUsable)
{
    BoxWatcher boxes;
    Form<TImpossiblePanel> form;
    int handlerCalls = 0;
    form.panel->UstawienieRC = [&](Fl_Widget*) { ++handlerCalls; };
    form.panel->Odrysowanie = [&](Fl_Widget*) { ++handlerCalls; };
    EXPECT_TRUE(form.panel->ContextFailed());
    EXPECT_EQ(form.panel->DC().Context, nullptr);
    EXPECT_EQ(form.panel->DC().Surface, nullptr);
    EXPECT_EQ(form.panel->ContextFailureText(),
              TOGLPanelBase::NoContextMessage() + ": ekran nie ma trybu obrazu, jakiego potrzebuje OpenGL");
    RunEventsFor(50);
    EXPECT_TRUE(boxes.seen.empty());  // not before the window is there
    form.Show();

    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, form.panel->ContextFailureText() + ".");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    // The panel shows its ordinary look with the same words, and the window answers: it
    // resizes, and is shown again without a second box.
    ASSERT_TRUE(WaitUntil([&] { return form.panel->OrdinaryPaints() >= 1; }));
    EXPECT_TRUE(Near(ScreenPixel(form.panel, 6, 6), Rgb(form.panel->color())))
        << Describe(ScreenPixel(form.panel, 6, 6));
    EXPECT_TRUE(WaitUntil([&] { return TextPixels(form.panel) > 20; })) << "the panel does not say why";
    form.owner.size(300, 200);
    EXPECT_TRUE(WaitUntil([&] { return form.panel->w() == 300; }));
    const int paints = form.panel->OrdinaryPaints();
    form.owner.hide();
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return form.panel->OrdinaryPaints() > paints; }));
    RunEventsFor(100);  // proves that no second box comes
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(form.panel->GLPaints(), 0);
}

TEST(SafePanel, SetUpErrorLeavesFirstPaintSetSoSetUpRunsAgain)
{
    Form<TOGLPanel_safe> form;
    std::vector<std::string> log;
    form.panel->UstawienieRC = [&](Fl_Widget*) {
        log.push_back("setup");
        if (log.size() == 1)
            throw std::runtime_error("No lights");
    };
    form.panel->Odrysowanie = [&](Fl_Widget*) { log.push_back("draw"); };
    BoxWatcher boxes;
    form.Show();

    ASSERT_TRUE(WaitUntil([&] { return log.size() >= 5; }));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "No lights.");
    const std::vector<std::string> start(log.begin(), log.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"setup", "setup", "draw", "draw"}));
    EXPECT_FALSE(form.panel->FirstPaint());
}

TEST(ViewerPanel, TheMouseOnThePanelReachesItsEventsInItsOwnCoordinates)
{
    Form<TOGLPanel> form;
    std::vector<std::string> events;
    form.panel->OnMouseDown = [&](Fl_Widget* sender, TMouseButton button, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, form.panel);
        events.push_back("down " + std::to_string(int(button)) + " " + std::to_string(shift) + " " +
                         std::to_string(x) + "," + std::to_string(y));
    };
    form.panel->OnMouseMove = [&](Fl_Widget*, TShiftState shift, int x, int y) {
        if (shift & ssLeft)
            events.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
    };
    form.panel->OnMouseUp = [&](Fl_Widget*, TMouseButton button, TShiftState, int x, int y) {
        events.push_back("up " + std::to_string(int(button)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    form.panel->OnMouseWheel = [&](Fl_Widget*, TShiftState, int delta, int x, int y) {
        events.push_back("wheel " + std::to_string(delta) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    form.Show();

    testsupport::MoveMouseTo(form.panel, 30, 20);
    testsupport::PressButton(1);
    testsupport::MoveMouseTo(form.panel, 50, 25);
    testsupport::ReleaseButton(1);
    testsupport::TurnWheel(1);
    testsupport::TurnWheel(-1);
    testsupport::ClickAt(form.panel, 60, 40, 3);
    ASSERT_TRUE(WaitUntil([&] { return !events.empty() && events.back() == "up 1 60,40"; }))
        << ::testing::PrintToString(events);
    const std::vector<std::string> expected = {
        "down 0 8 30,20", "drag 50,25",      "up 0 50,25",       "wheel 120 50,25",
        "wheel -120 50,25", "down 1 16 60,40", "up 1 60,40",
    };
    // Moves without a button held are left out above; the drag may come in more than one step.
    std::vector<std::string> seen;
    for (const std::string& e : events)
        if (seen.empty() || e != seen.back())
            seen.push_back(e);
    EXPECT_EQ(seen, expected);
}

TEST(ViewerPanel, AnErrorInAMouseHandlerGoesToTheErrorDisplay)
{
    Form<TOGLPanel> form;
    form.panel->OnMouseDown = [](Fl_Widget*, TMouseButton, TShiftState, int, int) {
        throw std::runtime_error("Pressed");
    };
    BoxWatcher boxes;
    form.Show();
    testsupport::ClickAt(form.panel, 30, 20);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Pressed.");
    EXPECT_EQ(TApplication::Instance()->UnguardedErrors(), 0);
}

}  // namespace
