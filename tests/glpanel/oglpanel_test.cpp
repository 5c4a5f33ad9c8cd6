// The OpenGL panel in real windows with a real Mesa context: the paint cycle's order, the
// continuous redraw, the ordinary panel look, design mode and errors raised by handlers.

#include "glpanel/oglpanel.h"
#include "platform/appshell.h"

#include "grab.h"
#include "modal.h"

#include <QOpenGLContext>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::TApplication;
using testsupport::GrabScreen;
using testsupport::ModalWatcher;
using testsupport::ScreenPixel;

namespace {

constexpr int Timeout = 10000;

// A main window whose client area the panel fills.
template <class Panel>
struct Form {
    QWidget owner;
    Panel* panel;

    explicit Form(bool designing = false)
    {
        owner.resize(240, 180);
        owner.move(40, 40);
        auto* layout = new QVBoxLayout(&owner);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new Panel(&owner, designing);
        panel->setObjectName("OGLPanel1");
        layout->addWidget(panel);
    }

    void Show()
    {
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
};

// Switches OpenGL painting on where the variant has a switch.
template <class Panel>
void Enable(Panel* panel)
{
    if constexpr (std::is_same_v<Panel, TOGLPanel>)
        panel->SetWriteME(true);
}

bool WaitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, Timeout);
}

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

std::string Describe(const QColor& c)
{
    return c.name().toStdString();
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
        ASSERT_NE(dc.Surface, nullptr);
        ASSERT_NE(dc.Context, nullptr);
        EXPECT_EQ(QOpenGLContext::currentContext(), dc.Context);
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
        GLint depth = 0, stencil = 0, red = 0;
        GLboolean doubleBuffered = GL_FALSE;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_RED_BITS, &red);
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        EXPECT_GE(depth, 16);
        EXPECT_GE(stencil, 1);
        EXPECT_GE(red, 8);
        EXPECT_EQ(doubleBuffered, GL_TRUE);
        EXPECT_TRUE(form.panel->FirstPaint());
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TYPED_TEST(BothVariants, SetUpRunsOnceBeforeTheFirstDrawWithTheViewportSet)
{
    Form<TypeParam> form;
    std::vector<std::string> log;
    QObject* setUpSender = nullptr;
    GLint setUpViewport[4] = {};
    form.panel->UstawienieRC = [&](QObject* sender) {
        log.push_back("setup");
        setUpSender = sender;
        EXPECT_EQ(QOpenGLContext::currentContext(), form.panel->DC().Context);
        glGetIntegerv(GL_VIEWPORT, setUpViewport);
    };
    form.panel->Odrysowanie = [&](QObject* sender) {
        log.push_back("draw");
        EXPECT_EQ(sender, form.panel);
    };
    Enable(form.panel);
    form.Show();

    ASSERT_TRUE(WaitFor([&] { return log.size() >= 6; }));
    EXPECT_EQ(log.front(), "setup");
    EXPECT_EQ(std::count(log.begin(), log.end(), "setup"), 1);
    EXPECT_EQ(setUpSender, form.panel);
    EXPECT_EQ(setUpViewport[2], form.panel->width());
    EXPECT_EQ(setUpViewport[3], form.panel->height());
    EXPECT_FALSE(form.panel->FirstPaint());
}

TYPED_TEST(BothVariants, LateSetUpRunsOnceOnTheNextPaintBeforeTheDraw)
{
    Form<TypeParam> form;
    std::vector<std::string> log;
    form.panel->Odrysowanie = [&](QObject*) { log.push_back("draw"); };
    Enable(form.panel);
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return log.size() >= 3; }));
    EXPECT_TRUE(form.panel->FirstPaint());

    form.panel->UstawienieRC = [&](QObject*) { log.push_back("setup"); };
    const size_t assignedAt = log.size();
    ASSERT_TRUE(WaitFor([&] { return log.size() >= assignedAt + 6; }));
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
    ASSERT_TRUE(WaitFor([&] { return form.panel->GLPaints() >= 20; }));
    EXPECT_EQ(form.panel->Swaps(), 0);
    EXPECT_TRUE(form.panel->FirstPaint());
}

TYPED_TEST(BothVariants, FramesReachTheScreenAndFollowTheSize)
{
    Form<TypeParam> form;
    GLint viewport[4] = {};
    form.panel->UstawienieRC = [](QObject*) { glClearColor(1.0f, 0.5f, 0.0f, 1.0f); };
    form.panel->Odrysowanie = [&](QObject*) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    Enable(form.panel);
    form.Show();

    const QColor orange(255, 128, 0);
    const QPoint centre(form.panel->width() / 2, form.panel->height() / 2);
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(form.panel, centre), orange); }))
        << Describe(ScreenPixel(form.panel, centre));

    form.owner.resize(320, 200);
    EXPECT_TRUE(WaitFor([&] { return viewport[2] == 320 && viewport[3] == 200; }))
        << viewport[2] << "x" << viewport[3];
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(form.panel, QPoint(310, 190)), orange); }));
    EXPECT_EQ(form.panel->OrdinaryPaints(), 0);
}

TYPED_TEST(BothVariants, SettledPictureRestsUntilSomethingChanges)
{
    Form<TypeParam> form;
    QColor colour(0, 0, 255);
    int frames = 0;
    form.panel->Odrysowanie = [&](QObject*) {
        ++frames;
        glClearColor(colour.redF(), colour.greenF(), colour.blueF(), 1);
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
        return !QTest::qWaitFor([&] { return frames > before; }, ms);
    };
    ASSERT_TRUE(WaitFor([&] { return frames > 0 && form.panel->Resting() && quietFor(300); }))
        << "a settled panel goes on drawing";
    EXPECT_TRUE(quietFor(1000)) << "a settled panel goes on drawing";

    // Each of these asks for one frame, which settles again.
    const QPoint inside(20, 20);
    struct Wake {
        const char* what;
        std::function<void()> make;
    } const wakes[] = {
        {"the owner's change", [&] { colour = QColor(0, 255, 0); form.panel->PictureChanged(); }},
        {"a key press to the window", [&] { QTest::keyClick(&form.owner, Qt::Key_A); }},
        {"the mouse over the panel",
         [&] {
             // Two places, so that the pointer moves wherever it was.
             QTest::mouseMove(form.panel->DC().Surface, inside);
             QTest::mouseMove(form.panel->DC().Surface, inside + QPoint(9, 7));
         }},
        {"a resize", [&] { form.owner.resize(form.owner.width() + 10, form.owner.height()); }},
    };
    for (const Wake& wake : wakes) {
        SCOPED_TRACE(wake.what);
        before = frames;
        wake.make();
        EXPECT_TRUE(WaitFor([&] { return frames > before && form.panel->Resting(); }));
    }
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(form.panel, inside), QColor(0, 255, 0)); }));
}

TYPED_TEST(BothVariants, PanelLargerThanTheScreenDrawsAScreenfulAtMost)
{
    Form<TypeParam> form;
    GLint viewport[4] = {};
    // Red in the top left corner of the viewport, white elsewhere.
    form.panel->Odrysowanie = [&](QObject*) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glRectf(-1, 0.99f, -0.99f, 1);
    };
    Enable(form.panel);
    form.Show();
    const QSize screen = form.panel->screen()->virtualSize();
    form.owner.resize(screen.width() * 4, screen.height() * 4);
    ASSERT_TRUE(WaitFor([&] { return viewport[2] == screen.width() * 4; }));

    // The viewport covers the whole panel, but its OpenGL window is a screenful.
    const QSize drawable = form.panel->DrawablePixels();
    EXPECT_EQ(drawable, screen);
    EXPECT_EQ(form.panel->DC().Surface->size(), screen);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], screen.height() - screen.height() * 4);
    EXPECT_EQ(viewport[3], screen.height() * 4);
    // The panel's top left corner is the viewport's.
    form.owner.move(0, 0);
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(form.panel, QPoint(2, 2)), QColor(255, 0, 0)); }))
        << Describe(ScreenPixel(form.panel, QPoint(2, 2)));
}

TEST(ViewerPanel, WriteMEOffPaintsTheOrdinaryPanelAndSwitchingItOnWaitsForAPaint)
{
    Form<TOGLPanel> form;
    int handlerCalls = 0;
    form.panel->UstawienieRC = [&](QObject*) { ++handlerCalls; };
    form.panel->Odrysowanie = [&](QObject*) { ++handlerCalls; };
    EXPECT_FALSE(form.panel->WriteME());
    EXPECT_TRUE(form.panel->DoubleBuffered());
    form.Show();

    ASSERT_TRUE(WaitFor([&] { return form.panel->OrdinaryPaints() >= 1; }));
    // The panel look: panel colour inside the bevel, the caption's dark text in the middle.
    const QColor panelColour = form.panel->palette().color(QPalette::Window);
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(form.panel, QPoint(6, 6)), panelColour); }))
        << Describe(ScreenPixel(form.panel, QPoint(6, 6)));
    // The caption's dark pixels in a band around the middle (the first look may have been put
    // there before the panel had its final size, so wait for the current one).
    const auto captionPixels = [&] {
        const QPoint centre(form.panel->width() / 2, form.panel->height() / 2);
        const QImage band = GrabScreen(form.panel, QRect(centre - QPoint(40, 8), QSize(80, 16)));
        int dark = 0;
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x)
                dark += band.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    EXPECT_TRUE(WaitFor([&] { return captionPixels() > 10; })) << "no caption drawn";

    // No self-invalidation: the ordinary paints stop. (The waits prove that nothing follows.)
    QTest::qWait(200);
    const int ordinary = form.panel->OrdinaryPaints();
    QTest::qWait(300);
    EXPECT_EQ(form.panel->OrdinaryPaints(), ordinary);

    // Switching WriteME on paints nothing by itself (the wait proves that nothing follows).
    form.panel->SetWriteME(true);
    QTest::qWait(300);
    EXPECT_EQ(form.panel->GLPaints(), 0);
    EXPECT_EQ(form.panel->OrdinaryPaints(), ordinary);
    EXPECT_EQ(handlerCalls, 0);

    // The next paint the window system asks for starts the continuous redraw.
    form.owner.hide();
    form.owner.show();
    ASSERT_TRUE(WaitFor([&] { return form.panel->GLPaints() >= 10; }));
    EXPECT_GE(handlerCalls, 10);

    // Off again: the next paint is an ordinary one, then the redraw stops.
    form.panel->SetWriteME(false);
    const int ordinaryBefore = form.panel->OrdinaryPaints();
    ASSERT_TRUE(WaitFor([&] { return form.panel->OrdinaryPaints() > ordinaryBefore; }));
    const int glPaints = form.panel->GLPaints();
    // Nothing to wait for: this proves that no OpenGL paint follows.
    QTest::qWait(300);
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
    form.panel->UstawienieRC = [](QObject*) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glEnable(GL_DEPTH_TEST);
    };
    form.panel->Odrysowanie = [&](QObject*) {
        ++draws;
        maxDepth = std::max(maxDepth, ++depth);
        glClear(GL_COLOR_BUFFER_BIT);
        if (draws == 5) {
            // Like the generator's draw handler: ask for a repaint and let the loop run.
            paintingInside = form.panel->Painting();
            const int before = form.panel->OrdinaryPaints();
            QCoreApplication::postEvent(form.panel->DC().Surface, new QEvent(QEvent::UpdateRequest));
            form.panel->DC().Surface->requestUpdate();
            (void)QTest::qWaitFor([&] { return form.panel->OrdinaryPaints() > before; }, Timeout);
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
    };
    form.Show();

    ASSERT_TRUE(WaitFor([&] { return draws >= 20; }));
    EXPECT_TRUE(paintingInside);
    EXPECT_GE(nestedOrdinary, 1);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(backBufferKept);
    EXPECT_EQ(swapsSeenByNextDraw, 5);
    EXPECT_FALSE(form.panel->Painting());
    // The frames' swaps cover the panel look drawn in between.
    const QPoint centre(form.panel->width() / 2, form.panel->height() / 2);
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(form.panel, centre), Qt::blue); }));
}

TYPED_TEST(BothVariants, DesignModeIsAnOrdinaryPanelWithoutOpenGL)
{
    Form<TypeParam> form(/*designing=*/true);
    int handlerCalls = 0;
    form.panel->UstawienieRC = [&](QObject*) { ++handlerCalls; };
    form.panel->Odrysowanie = [&](QObject*) { ++handlerCalls; };
    Enable(form.panel);
    form.Show();

    ASSERT_TRUE(WaitFor([&] { return form.panel->OrdinaryPaints() >= 1; }));
    QTest::qWait(200);  // proves that no handler runs after all
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(form.panel->GLPaints(), 0);
    EXPECT_EQ(form.panel->DC().Surface, nullptr);
    EXPECT_EQ(form.panel->DC().Context, nullptr);
    EXPECT_TRUE(form.panel->template findChildren<QWidget*>().isEmpty());
    EXPECT_FALSE(form.panel->FirstPaint());
    EXPECT_EQ(form.panel->Caption(), "OGLPanel1");
    const QColor corner = form.panel->grab().toImage().pixelColor(6, 6);
    EXPECT_TRUE(Near(corner, form.panel->palette().color(QPalette::Window))) << Describe(corner);
}

TYPED_TEST(BothVariants, DrawErrorIsShownThenTheRedrawGoesOn)
{
    Form<TypeParam> form;
    int draws = 0;
    form.panel->Odrysowanie = [&](QObject*) {
        if (++draws == 3)
            throw std::runtime_error("Boom");
    };
    Enable(form.panel);

    // While the box is open no OpenGL paint runs, and the safe panel still counts as painting.
    int glPaintsAtOpen = -1;
    int glPaintsAtClose = -1;
    bool paintingWhileOpen = false;
    ModalWatcher closer(
        200,
        [&] {
            glPaintsAtOpen = form.panel->GLPaints();
            if constexpr (std::is_same_v<TypeParam, TOGLPanel_safe>)
                paintingWhileOpen = form.panel->Painting();
        },
        [&] { glPaintsAtClose = form.panel->GLPaints(); });
    form.Show();

    ASSERT_TRUE(WaitFor([&] { return draws >= 15; }));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, "Boom.");
    EXPECT_EQ(closer.seen[0].caption, "Glpanel_tests");
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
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
    form->panel->Odrysowanie = [&](QObject*) {
        form.reset();  // the window closes, and the panel goes with it
        throw std::runtime_error("Gone");
    };
    Enable(form->panel);
    ModalWatcher closer;
    const int unguarded = TApplication::Instance()->UnguardedErrors();
    form->owner.show();  // not waited for: the window may be gone by then

    ASSERT_TRUE(closer.WaitForBoxes(1));
    EXPECT_EQ(closer.seen[0].text, "Gone.");
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(TApplication::Instance()->UnguardedErrors(), unguarded);
    // The loop goes on.
    bool timer = false;
    QTimer::singleShot(10, [&] { timer = true; });
    EXPECT_TRUE(WaitFor([&] { return timer; }));
}

// A panel whose context asks for what no OpenGL gives: an OpenVG renderer.
class TImpossiblePanel : public TOGLPanelBase {
public:
    TImpossiblePanel(QWidget* owner, bool designing) : TOGLPanelBase(owner, designing, TVariant::Safe, Format()) {}

private:
    static QSurfaceFormat Format()
    {
        QSurfaceFormat format = platform::ToSurfaceFormat(PanelPixelFormat);
        format.setRenderableType(QSurfaceFormat::OpenVG);
        return format;
    }
};

TEST(NoContext, PanelSaysSoOnceAndTheWindowStaysUsable)
{
    ModalWatcher closer;
    Form<TImpossiblePanel> form;
    form.panel->setObjectName("OGLPanel_safe1");
    int handlerCalls = 0;
    form.panel->UstawienieRC = [&](QObject*) { ++handlerCalls; };
    form.panel->Odrysowanie = [&](QObject*) { ++handlerCalls; };
    EXPECT_TRUE(form.panel->ContextFailed());
    EXPECT_EQ(form.panel->DC().Context, nullptr);
    EXPECT_EQ(form.panel->DC().Surface, nullptr);
    EXPECT_TRUE(closer.seen.empty());  // not before the window is there
    form.Show();

    ASSERT_TRUE(closer.WaitForBoxes(1));
    EXPECT_EQ(closer.seen[0].text, TOGLPanelBase::NoContextMessage() + ".");
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
    // The panel shows its ordinary look and the window answers: it resizes, and is shown again
    // without a second box.
    ASSERT_TRUE(WaitFor([&] { return form.panel->OrdinaryPaints() >= 1; }));
    const QColor corner = form.panel->grab().toImage().pixelColor(6, 6);
    EXPECT_TRUE(Near(corner, form.panel->palette().color(QPalette::Window))) << Describe(corner);
    form.owner.resize(300, 200);
    EXPECT_TRUE(WaitFor([&] { return form.panel->width() == 300; }));
    form.owner.hide();
    form.Show();
    const int paints = form.panel->OrdinaryPaints();
    ASSERT_TRUE(WaitFor([&] { return form.panel->OrdinaryPaints() > paints; }));
    QTest::qWait(100);  // proves that no second box comes
    EXPECT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(form.panel->GLPaints(), 0);
}

TEST(SafePanel, SetUpErrorLeavesFirstPaintSetSoSetUpRunsAgain)
{
    Form<TOGLPanel_safe> form;
    std::vector<std::string> log;
    form.panel->UstawienieRC = [&](QObject*) {
        log.push_back("setup");
        if (log.size() == 1)
            throw std::runtime_error("No lights");
    };
    form.panel->Odrysowanie = [&](QObject*) { log.push_back("draw"); };
    ModalWatcher closer;
    form.Show();

    ASSERT_TRUE(WaitFor([&] { return log.size() >= 5; }));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, "No lights.");
    const std::vector<std::string> start(log.begin(), log.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"setup", "setup", "draw", "draw"}));
    EXPECT_FALSE(form.panel->FirstPaint());
}

TEST(ViewerPanel, MouseOnTheOpenGLWindowReachesThePanel)
{
    Form<TOGLPanel> form;
    struct Recorder : QObject {
        std::vector<std::pair<QEvent::Type, QPoint>> events;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                e->type() == QEvent::Wheel)
                events.emplace_back(e->type(), e->type() == QEvent::Wheel
                                                   ? static_cast<QWheelEvent*>(e)->position().toPoint()
                                                   : static_cast<QMouseEvent*>(e)->position().toPoint());
            return false;
        }
    } recorder;
    form.panel->installEventFilter(&recorder);
    form.Show();

    QTest::mouseClick(form.panel->DC().Surface, Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_TRUE(WaitFor([&] { return recorder.events.size() >= 2; }));
    EXPECT_EQ(recorder.events[0], std::make_pair(QEvent::MouseButtonPress, QPoint(30, 20)));
    EXPECT_EQ(recorder.events[1], std::make_pair(QEvent::MouseButtonRelease, QPoint(30, 20)));
}

}  // namespace
