// The panel's paint cycle without a window: a panel whose window only writes down what it is
// asked to do, on a clock the test moves. The steps of an OpenGL paint and their order, the
// set-up handler once, WriteME and Painting, errors of handlers, a context that stops working,
// the pace of the frame requests and the rest.

#include "glpanel/oglpanel.h"
#include "platform/renderingcontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A context that is always there and always current: the cycle only hands it on.
class TStandInContext : public platform::TRenderingContext {
public:
    // Called from this destructor, where virtual calls still reach the overrides below; by the
    // time the base destructor runs, they would no longer do so.
    ~TStandInContext() override { Ending(); }
    bool MakeCurrent() override { return true; }
    bool IsCurrent() const override { return true; }
    void DoneCurrent() override {}
};

using Log = std::vector<std::string>;

// A panel on a window that writes each request down as one line of `log` (shared, so that it
// outlives a panel a handler takes along).
class TRecordingPanel : public TOGLPanelCycle {
public:
    TRecordingPanel(TVariant variant, bool designing) : TOGLPanelCycle(variant, designing)
    {
        // A panel in design mode gets no context at all. The empty size stands for no limit on the
        // viewport: the drawn part is then bounded by client and screen alone, as the last test
        // shows. The address of m_context may be handed over here because members are built before
        // the constructor's body runs.
        if (!designing)
            ContextMade(TPanelDC{this, &m_context}, {});
    }
    static std::unique_ptr<TRecordingPanel> Viewer(bool writeME = true)
    {
        auto panel = std::make_unique<TRecordingPanel>(TVariant::Viewer, false);
        panel->m_writeME = writeME;
        return panel;
    }
    static std::unique_ptr<TRecordingPanel> Safe(bool designing = false)
    {
        return std::make_unique<TRecordingPanel>(TVariant::Safe, designing);
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::function<void()> setUp, draw;
    std::vector<std::string> reports;
    bool makeCurrentWorks = true;
    TPixelSize client{240, 180}, screen{1280, 1024};
    double rateHz = 0;
    // An hour past the clock's zero, so that a default-made time point lies well in the past
    // instead of being equal to now.
    TClock::time_point now = TClock::time_point{} + std::chrono::hours(1);
    std::function<void()> whileErrorShown;

    // The log since the last call.
    Log Take() { return std::exchange(*log, {}); }
    bool Painting() const { return m_painting; }
    void SetWriteME(bool on) { m_writeME = on; }
    void ContextMadeWith(TPixelSize maxViewport) { ContextMade(TPanelDC{this, &m_context}, maxViewport); }
    void Advance(std::chrono::microseconds time) { now += time; }

    using TOGLPanelCycle::Exposed;
    using TOGLPanelCycle::FrameDue;
    using TOGLPanelCycle::PaintMessage;
    using TOGLPanelCycle::WindowChanged;

    TPixelSize ClientPixels() const override { return client; }

private:
    bool HasSetUpHandler() const override { return bool(setUp); }
    void CallSetUpHandler() override { Call("setup", setUp); }
    bool HasDrawHandler() const override { return bool(draw); }
    void CallDrawHandler() override { Call("draw", draw); }
    // The handler is taken by value on purpose: a handler may destroy the panel, and with it the
    // setUp and draw members, while it runs. The copy keeps the running callable alive. For the
    // same reason the log line is written before the call and no member is touched after it.
    void Call(const char* what, std::function<void()> handler)
    {
        log->push_back(what);
        handler();
    }
    bool MakeCurrent() override
    {
        log->push_back("current");
        return makeCurrentWorks;
    }
    void BeginPaint() override { log->push_back("begin"); }
    void EndPaint() override { log->push_back("end"); }
    void SetViewport(int x, int y, int width, int height) override
    {
        log->push_back("viewport " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                       std::to_string(height));
    }
    void SwapBuffers() override { log->push_back("swap"); }
    void RequestFrame(double seconds) override
    {
        // Rounds to whole microseconds, since a cast alone would cut: 1/60 s is 16666.67 us and is
        // written as 16667.
        log->push_back("request " + std::to_string(int(seconds * 1e6 + 0.5)) + "us");
    }
    void CancelFrameRequest() override {}
    void PaintOrdinaryLook(bool insideFrame) override { log->push_back(insideFrame ? "look inside" : "look"); }
    void ShowError(const std::exception& error) override
    {
        log->push_back("error " + std::string(error.what()));
        if (whileErrorShown)
            whileErrorShown();
    }
    // Kept apart from the log, so a report does not show up in the lists of steps the tests
    // compare.
    void ReportLater(const std::string& text) override { reports.push_back(text); }
    bool Showing() const override { return true; }
    TPixelSize ScreenPixels() const override { return screen; }
    double RefreshRateHz() const override { return rateHz; }
    TClock::time_point Now() const override { return now; }

    TStandInContext m_context;
};

// One refresh at 60 Hz, as the frame requests write it.
const std::string AtOnce = "request 0us", NextRefresh = "request 16667us";
// For the default client of 240x180, which fits the screen, so the viewport starts at 0,0.
const std::string Viewport = "viewport 0,0 240x180";

// A variant is a factory and not a panel, so each round of a test starts from a fresh panel with
// its own log, counters and first paint.
struct Variant {
    const char* name;
    std::function<std::unique_ptr<TRecordingPanel>()> make;
};
const Variant Variants[] = {
    {"TOGLPanel", [] { return TRecordingPanel::Viewer(); }},
    {"TOGLPanel_safe", [] { return TRecordingPanel::Safe(); }},
};

TEST(PaintCycle, OpenGLPaintRunsItsStepsInOrderWithTheSetUpOnlyTheFirstTime)
{
    for (const Variant& variant : Variants) {
        SCOPED_TRACE(variant.name);
        auto panel = variant.make();
        bool paintingInDraw = false;
        panel->setUp = [] {};
        // Read inside the handler because the flag is down again once PaintMessage returns; only
        // the safe panel raises it during a draw.
        panel->draw = [&] { paintingInDraw = panel->Painting(); };
        EXPECT_TRUE(panel->FirstPaint());

        panel->PaintMessage();
        EXPECT_EQ(panel->Take(),
                  (Log{"current", "begin", Viewport, "setup", "draw", "current", "swap", "end", AtOnce}));
        EXPECT_FALSE(panel->FirstPaint());
        panel->FrameDue();
        // The clock stands still in this test, so the second frame is asked for a full refresh
        // ahead, while the first paint asks for its successor at once. The context is made current
        // a second time after the draw handler, before the swap.
        EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "draw", "current", "swap", "end", NextRefresh}));
        EXPECT_EQ(panel->GLPaints(), 2);
        EXPECT_EQ(panel->Swaps(), 2);
        EXPECT_EQ(paintingInDraw, std::string(variant.name) == "TOGLPanel_safe");
        EXPECT_FALSE(panel->Painting());
    }
}

TEST(PaintCycle, WithoutHandlersNothingIsDrawnOrSwappedAndASetUpAssignedLaterStillRunsOnce)
{
    for (const Variant& variant : Variants) {
        SCOPED_TRACE(variant.name);
        auto panel = variant.make();
        panel->PaintMessage();
        // Without a draw handler the second "current" and the swap both drop out, but the paint is
        // still closed with "end" and the next frame is still requested.
        EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "end", AtOnce}));
        EXPECT_TRUE(panel->FirstPaint());

        panel->draw = [] {};
        panel->FrameDue();
        EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "draw", "current", "swap", "end", NextRefresh}));
        // Drawing alone does not use up the first paint; it stays open until a set-up handler has
        // run. That is what lets the one assigned below still be called.
        EXPECT_TRUE(panel->FirstPaint());

        panel->setUp = [] {};
        panel->FrameDue();
        panel->FrameDue();
        const Log log = panel->Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "setup"), 1);
        // Index 3 follows "current", "begin" and the viewport, so the set-up runs with the context
        // current and before the same frame's draw.
        EXPECT_EQ(log[3], "setup");
        EXPECT_EQ(log[4], "draw");
        EXPECT_FALSE(panel->FirstPaint());
    }
}

TEST(PaintCycle, PaintsThatAreNotOpenGLPaintsGetTheOrdinaryLookAndNoNextPaint)
{
    // The viewer's panel with WriteME off, and a panel in design mode.
    auto off = TRecordingPanel::Viewer(false);
    auto designing = TRecordingPanel::Safe(true);
    for (TRecordingPanel* panel : {off.get(), designing.get()}) {
        panel->setUp = panel->draw = [] { FAIL() << "a handler ran"; };
        panel->Exposed();
        panel->PaintMessage();
        panel->PictureChanged();
        // One look each for Exposed and PaintMessage. PictureChanged adds no line, and no request
        // appears, so such a panel has no redraw loop.
        EXPECT_EQ(panel->Take(), (Log{"look", "look"}));
        EXPECT_EQ(panel->OrdinaryPaints(), 2);
        EXPECT_EQ(panel->GLPaints(), 0);
    }
    // The constructor skips ContextMade in design mode, so the device context handed out holds no
    // rendering context.
    EXPECT_EQ(designing->DC().Context, nullptr);
    EXPECT_FALSE(designing->FirstPaint());

    // Switching WriteME on asks for no paint; the next one is an OpenGL paint.
    off->setUp = off->draw = [] {};
    off->SetWriteME(true);
    EXPECT_EQ(off->Take(), Log{});
    off->PaintMessage();
    EXPECT_EQ(off->GLPaints(), 1);
}

TEST(PaintCycle, SafePanelAnswersAPaintInsideItsDrawWithTheLookAndFinishesTheFrame)
{
    auto panel = TRecordingPanel::Safe();
    // The handler calls back into the panel that is in the middle of painting. If the cycle
    // started a second OpenGL paint here, the draw would call itself without end.
    panel->draw = [&] {
        panel->PaintMessage();  // the draw handler ran the event loop, and a paint came
        panel->Exposed();
    };
    panel->PaintMessage();
    // Both nested paints fall between "draw" and the second "current". They open no begin/end pair
    // and request no frame of their own; the outer frame still swaps once and makes the single
    // request.
    EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "draw", "look inside", "look inside", "current", "swap",
                                  "end", AtOnce}));
    EXPECT_EQ(panel->OrdinaryPaints(), 2);
    EXPECT_EQ(panel->Swaps(), 1);
    EXPECT_FALSE(panel->Painting());
}

TEST(PaintCycle, DrawErrorSkipsTheSwapIsShownAndTheRedrawGoesOnAfterIt)
{
    for (const Variant& variant : Variants) {
        SCOPED_TRACE(variant.name);
        auto panel = variant.make();
        panel->draw = [] { throw std::runtime_error("Boom"); };
        bool paintingWhileShown = false;
        panel->whileErrorShown = [&] {
            paintingWhileShown = panel->Painting();
            // The draw handler still throws, so an OpenGL paint at this point would raise the next
            // error from within the first and open box upon box.
            panel->PaintMessage();  // a paint while the box is open
        };
        panel->PaintMessage();
        // "end" stands before "error", so the paint is closed by the time the box is up. The
        // nested paint is therefore a plain "look" and not "look inside", and the next frame is
        // requested only after the box has gone.
        EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "draw", "end", "error Boom", "look", AtOnce}));
        // The safe panel keeps its painting flag up until the error has been shown, although the
        // paint itself has ended by then. The viewer's panel has it down.
        EXPECT_EQ(paintingWhileShown, std::string(variant.name) == "TOGLPanel_safe");
        EXPECT_FALSE(panel->Painting());
        EXPECT_EQ(panel->Swaps(), 0);
    }
}

TEST(PaintCycle, SetUpErrorLeavesFirstPaintSoTheSetUpRunsAgain)
{
    auto panel = TRecordingPanel::Safe();
    int setUps = 0;
    panel->setUp = [&] {
        // Throws on the first run only, so the second frame shows a set-up that succeeds on retry.
        if (++setUps == 1)
            throw std::runtime_error("No lights");
    };
    panel->draw = [] {};
    panel->PaintMessage();
    // A failed set-up skips the draw and the swap of its frame, yet the frame is closed and the
    // next one requested. Without that request the set-up would get no second try.
    EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "setup", "end", "error No lights", AtOnce}));
    EXPECT_TRUE(panel->FirstPaint());
    panel->FrameDue();
    EXPECT_EQ(panel->Take(), (Log{"current", "begin", Viewport, "setup", "draw", "current", "swap", "end", NextRefresh}));
    EXPECT_FALSE(panel->FirstPaint());
}

TEST(PaintCycle, ErrorOfAHandlerThatTookThePanelAlongGoesToTheCallerAndNothingMoreIsDone)
{
    for (const char* handler : {"setup", "draw"}) {
        SCOPED_TRACE(handler);
        auto panel = TRecordingPanel::Safe();
        // A second owner of the log: the panel is destroyed during the paint, and reading
        // panel->log afterwards would go through a null pointer.
        const std::shared_ptr<Log> log = panel->log;
        const auto takeAlong = [&] {
            // Destroys the panel while its own PaintMessage is on the stack. From here on the
            // cycle must not touch a member, nor show the error through the panel; it can only let
            // the exception pass.
            panel.reset();
            throw std::runtime_error("Gone");
        };
        (std::string(handler) == "setup" ? panel->setUp : panel->draw) = takeAlong;
        EXPECT_THROW(panel->PaintMessage(), std::runtime_error);
        // The handler's name being the last line proves that no "end", error box, swap or frame
        // request followed on the destroyed panel.
        EXPECT_EQ(log->back(), handler);
    }
}

TEST(PaintCycle, ContextThatCannotBeMadeCurrentTurnsThePanelIntoAnOrdinaryOneThatSaysSoOnce)
{
    auto panel = TRecordingPanel::Safe();
    panel->draw = [] { FAIL() << "drawn without a context"; };
    panel->makeCurrentWorks = false;
    panel->PaintMessage();
    // The paint stops at the failed call: no "begin" that would need an "end", no look and no
    // frame request.
    EXPECT_EQ(panel->Take(), Log{"current"});
    EXPECT_TRUE(panel->ContextFailed());
    EXPECT_FALSE(panel->Painting());
    EXPECT_EQ(panel->reports, (std::vector<std::string>{TOGLPanelCycle::NoContextMessage() +
                                                         ": sterownik OpenGL nie uaktywnił kontekstu rysowania"}));
    panel->PaintMessage();
    panel->Exposed();
    // Although makeCurrentWorks could be tried again, no further "current" appears: the failure is
    // kept, and later paints go straight to the ordinary look.
    EXPECT_EQ(panel->Take(), (Log{"look", "look"}));
    EXPECT_EQ(panel->reports.size(), 1u);
}

TEST(PaintCycle, NextFrameIsDueOneRefreshAfterTheLastWasAndAtOnceAfterALongFrame)
{
    const struct {
        double rateHz;
        double frameCostRefreshes;  // how long the frame takes, in refreshes
        const char* request;
    } cases[] = {
        {0, 0, "request 16667us"},     // the screen does not say: 60 Hz
        {5, 0, "request 16667us"},     // nor does a rate no screen has
        {144, 0, "request 6944us"},
        {60, 0.5, "request 8334us"},   // the rest of the refresh
        {60, 1.5, "request 0us"},      // late: at once
        {60, 3, "request 0us"},        // more than a refresh late: a new count from now
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rateHz) + " Hz, frame of " + std::to_string(c.frameCostRefreshes));
        auto panel = TRecordingPanel::Viewer();
        panel->rateHz = c.rateHz;
        // The cost is scaled by the panel's own period, so the rate must be set first. Half a
        // refresh at 60 Hz is 8333 us after the cut to int; 16666.67 less 8333 leaves 8333.67,
        // written as 8334.
        const auto cost = std::chrono::microseconds(int(c.frameCostRefreshes * panel->RefreshPeriodMs() * 1000));
        bool first = true;
        panel->draw = [&] {
            // The first draw takes no time and merely starts the count; the clock moves during the
            // second, whose request is the one compared.
            if (!std::exchange(first, false))
                panel->Advance(cost);
        };
        panel->PaintMessage();
        EXPECT_EQ(panel->Take().back(), AtOnce);
        panel->FrameDue();
        EXPECT_EQ(panel->Take().back(), c.request);
    }
}

TEST(PaintCycle, RefreshRateIsReadAgainAfterASecondOrWhenTheScreenChanges)
{
    auto panel = TRecordingPanel::Viewer();
    EXPECT_NEAR(panel->RefreshPeriodMs(), 1000.0 / 60, 1e-9);
    panel->rateHz = 100;
    panel->Advance(std::chrono::milliseconds(500));
    // The rate read half a second ago still counts, so the new 100 Hz is not seen yet. After 600
    // ms more the reading is 1100 ms old, is taken again, and gives 1000 / 100 = 10 ms.
    EXPECT_NEAR(panel->RefreshPeriodMs(), 1000.0 / 60, 1e-9);
    panel->Advance(std::chrono::milliseconds(600));
    EXPECT_NEAR(panel->RefreshPeriodMs(), 10.0, 1e-9);
}

TEST(PaintCycle, SettledPictureRestsAfterTheWindowsGraceAndAChangeWakesIt)
{
    auto panel = TRecordingPanel::Safe();
    // Each frame declares the picture settled, so whatever keeps the redraw going below is the
    // grace after a window change or a reported change.
    panel->draw = [&] { panel->PictureSettled(); };
    panel->WindowChanged();  // shown: one request, then frames through the grace
    EXPECT_EQ(panel->Take(), Log{AtOnce});
    panel->FrameDue();
    EXPECT_EQ(panel->Take().back(), NextRefresh);
    EXPECT_FALSE(panel->Resting());

    panel->Advance(std::chrono::milliseconds(300));
    panel->FrameDue();
    // With 300 ms gone the grace is over: the frame is drawn to its "end" and no request follows,
    // which is what resting means.
    EXPECT_EQ(panel->Take().back(), "end");
    EXPECT_TRUE(panel->Resting());

    // A change asks for one frame, and one only, however often it is told.
    panel->PictureChanged();
    panel->PictureChanged();
    EXPECT_EQ(panel->Take(), Log{AtOnce});
    EXPECT_FALSE(panel->Resting());
    panel->FrameDue();
    EXPECT_TRUE(panel->Resting());

    // A change told during a frame is that frame's: the next frame comes, it does not rest.
    panel->draw = [&] {
        panel->PictureSettled();
        panel->PictureChanged();
    };
    panel->PictureChanged();
    // Drops the lines of the frame before and the request that woke the panel, so that only the
    // coming frame is counted.
    panel->Take();
    panel->FrameDue();
    const Log log = panel->Take();
    // The change told inside the draw and the frame's own follow-up must share one request; two
    // would start a second chain of frames. The change also outweighs PictureSettled, called just
    // before it.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("request"); }), 1);
    EXPECT_FALSE(panel->Resting());
}

TEST(PaintCycle, ViewportCoversTheClientWhileTheDrawnPartIsAScreenfulAtMost)
{
    auto panel = TRecordingPanel::Viewer();
    panel->client = {4000, 3000};
    EXPECT_EQ(panel->DrawablePixels(), (TPixelSize{1280, 1024}));
    panel->PaintMessage();
    // OpenGL counts y from the bottom. 1024 - 3000 = -1976 puts the viewport's top edge at 1024,
    // the top of the drawn part, so the picture keeps the client's full scale and its upper left
    // part is what gets drawn.
    EXPECT_EQ(panel->Take()[2], "viewport 0,-1976 4000x3000");

    // Nor larger than OpenGL draws at once.
    panel->ContextMadeWith({1000, 800});
    EXPECT_EQ(panel->DrawablePixels(), (TPixelSize{1000, 800}));
    panel->client = {200, 100};
    // The drawn part is the smallest of client, screen and viewport limit: once the client is
    // smaller than both limits, it alone decides.
    EXPECT_EQ(panel->DrawablePixels(), (TPixelSize{200, 100}));
}

}  // namespace
