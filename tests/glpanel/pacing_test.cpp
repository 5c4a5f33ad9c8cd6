// The pace of the panel's frames: no faster than the screen refreshes where the swap does not
// wait for the refresh (Xvfb with Mesa's software renderer), input handled before each frame, a
// frame that costs more than a refresh followed at once, and no time used at all at rest.

#include "platform/fltk/oglpanel.h"

#include "screen.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

using testsupport::WaitUntil;

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start, TClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - start).count();
}

// A main window with an edit above the panel. The draw handler clears the frame red once the
// edit holds text, white before, and records when each frame started and ended and what it
// saw; the generator's panel also lets the event loop run at the end, as the generator's draw
// handler does.
template <class Panel>
struct PacedForm {
    Fl_Window owner{40, 40, 240, 200};
    Fl_Input* edit;
    Panel* panel;
    TClock::time_point clock = TClock::now();
    std::vector<double> starts, ends;  // ms
    std::vector<bool> sawText;
    int frameCostMs = 0;
    bool settle = false;
    std::function<void()> atFrameStart;

    PacedForm()
    {
        edit = new Fl_Input(0, 0, 240, 24);
        owner.end();
        panel = new Panel(&owner, 0, 24, 240, 176);
        panel->Odrysowanie = [this](Fl_Widget*) {
            starts.push_back(MsSince(clock, TClock::now()));
            if (atFrameStart)
                std::exchange(atFrameStart, {})();
            const bool text = edit->size() > 0;
            sawText.push_back(text);
            glClearColor(1, text ? 0 : 1, text ? 0 : 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (frameCostMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(frameCostMs));
            ends.push_back(MsSince(clock, TClock::now()));
            if (settle)
                panel->PictureSettled();
            if constexpr (std::is_same_v<Panel, TOGLPanel_safe>)
                Fl::check();
        };
        if constexpr (std::is_same_v<Panel, TOGLPanel>)
            panel->SetWriteME(true);
        owner.show();
        EXPECT_TRUE(WaitUntil([&] { return panel->shown() && panel->visible_r(); }));
        WaitFrames(5);
    }

    void WaitFrames(int count)
    {
        const size_t until = starts.size() + count;
        ASSERT_TRUE(WaitUntil([&] { return starts.size() >= until; })) << "no frames";
    }

    double RefreshMs() const { return panel->RefreshPeriodMs(); }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class Panel>
class Pacing : public ::testing::Test {};
using Variants = ::testing::Types<TOGLPanel, TOGLPanel_safe>;
TYPED_TEST_SUITE(Pacing, Variants);

TYPED_TEST(Pacing, WindowLeftAloneDrawsNoMoreFramesThanTheScreenRefreshes)
{
    PacedForm<TypeParam> form;
    // The virtual display reports no rate: the common 60 Hz.
    const double refreshMs = form.RefreshMs();
    EXPECT_NEAR(refreshMs, 1000.0 / 60, 0.01);

    const size_t first = form.starts.size();
    const auto start = TClock::now();
    testsupport::RunEventsFor(1000);
    const double elapsedMs = MsSince(start, TClock::now());
    const size_t frames = form.starts.size() - first;

    // At most one frame per refresh, with a margin; and the redraw goes on all the while.
    EXPECT_LE(frames, elapsedMs / refreshMs * 1.1 + 2);
    EXPECT_GE(frames, elapsedMs / refreshMs / 4);
    std::vector<double> intervals;
    for (size_t i = first + 1; i < form.starts.size(); ++i)
        intervals.push_back(form.starts[i] - form.starts[i - 1]);
    EXPECT_GE(Median(intervals), refreshMs * 0.9);
}

// A key press sent through the X server a few milliseconds after a frame started: it arrives
// while the window waits for the next refresh.
struct KeyToSend {
    TClock::time_point clock;
    const std::vector<double>* starts;
    double sentMs = -1;
    size_t nextFrame = 0;  // the first frame that starts after the key was sent

    static void Send(void* data)
    {
        auto* key = static_cast<KeyToSend*>(data);
        testsupport::SendKeyNow('x');
        key->sentMs = MsSince(key->clock, TClock::now());
        key->nextFrame = key->starts->size();
    }
};

TYPED_TEST(Pacing, TypingShowsInTheNextFrame)
{
    PacedForm<TypeParam> form;
    Fl::focus(form.edit);
    // The key goes to the window under the pointer.
    testsupport::MoveMouseTo(form.edit, 10, 10);
    std::vector<double> delays;
    for (int press = 0; press < 5; ++press) {
        form.edit->value("");
        KeyToSend key{form.clock, &form.starts};
        const double delay = (3 + 2 * press) / 1000.0;
        form.atFrameStart = [&] { Fl::add_timeout(delay, KeyToSend::Send, &key); };
        ASSERT_TRUE(WaitUntil([&] { return key.sentMs >= 0; }));
        ASSERT_TRUE(WaitUntil([&] { return form.starts.size() > key.nextFrame; })) << "no frame after the key press";
        EXPECT_TRUE(form.sawText[key.nextFrame]) << "press " << press << ": the next frame did not show it";
        delays.push_back(form.starts[key.nextFrame] - key.sentMs);
    }
    // The frame that shows a change starts at the latest one refresh later.
    EXPECT_LE(Median(delays), form.RefreshMs() + 5);

    EXPECT_TRUE(WaitUntil([&] {
        return testsupport::GrabScreen(form.panel, form.panel->w() / 2, form.panel->h() / 2, 1, 1).Pixel(0, 0) ==
               0xFF0000;
    }));
}

TYPED_TEST(Pacing, FrameLongerThanARefreshIsFollowedAtOnce)
{
    PacedForm<TypeParam> form;
    form.frameCostMs = int(form.RefreshMs() * 1.5);
    form.WaitFrames(2);
    const size_t first = form.starts.size();
    form.WaitFrames(12);
    // The time from the end of one frame's drawing to the start of the next.
    std::vector<double> gaps;
    for (size_t i = first + 1; i < form.starts.size(); ++i)
        gaps.push_back(form.starts[i] - form.ends[i - 1]);
    EXPECT_LT(Median(gaps), form.RefreshMs() / 2);
}

// The processor time the whole program has used so far, in milliseconds.
double ProcessorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

TYPED_TEST(Pacing, RestingPanelUsesNoProcessorTime)
{
    PacedForm<TypeParam> form;
    form.settle = true;
    ASSERT_TRUE(WaitUntil([&] { return form.panel->Resting(); }));
    testsupport::RunEventsFor(300);
    ASSERT_TRUE(form.panel->Resting());

    // A second of the program's own loop: it sleeps until something happens.
    const size_t frames = form.starts.size();
    bool over = false;
    Fl::add_timeout(1.0, [](void* flag) {
        *static_cast<bool*>(flag) = true;
        Fl::awake();  // the loop goes back to sleep after a timeout otherwise
    }, &over);
    const double before = ProcessorMs();
    int wakes = 0;
    while (!over) {
        Fl::wait(1e20);
        ++wakes;
    }
    const double used = ProcessorMs() - before;
    this->RecordProperty("ProcessorMsInASecondAtRest", std::to_string(used));
    EXPECT_EQ(form.starts.size(), frames);
    // Woken only by the test's own end of the second.
    EXPECT_LE(wakes, 2);
    EXPECT_LT(used, 2.0) << "ms of processor time in a second at rest";
}

}  // namespace
