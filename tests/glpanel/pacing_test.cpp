// The pace of the panel's frames: no faster than the screen refreshes where the swap does not
// wait for the refresh (Xvfb with Mesa's software renderer), input handled before each frame,
// and a frame that costs more than a refresh followed at once.

#include "glpanel/oglpanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// A main window with a line edit above the panel. The draw handler clears the frame red once
// the edit holds text, white before, and records when each frame started and ended and what
// it saw; the generator's panel also lets the message loop run at the end, as the generator's
// draw handler does.
template <class Panel>
struct PacedForm {
    QWidget owner;
    QLineEdit* edit;
    Panel* panel;
    QElapsedTimer clock;
    std::vector<qint64> starts, ends;  // ns
    std::vector<bool> sawText;
    int frameCostMs = 0;

    PacedForm()
    {
        owner.resize(240, 200);
        auto* layout = new QVBoxLayout(&owner);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(&owner);
        layout->addWidget(edit);
        panel = new Panel(&owner);
        layout->addWidget(panel);
        clock.start();
        panel->Odrysowanie = [this](QObject*) {
            starts.push_back(clock.nsecsElapsed());
            const bool text = !edit->text().isEmpty();
            sawText.push_back(text);
            glClearColor(1, text ? 0 : 1, text ? 0 : 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (frameCostMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(frameCostMs));
            ends.push_back(clock.nsecsElapsed());
            if (waiting && starts.size() >= waitUntil)
                waiting->quit();
            if constexpr (std::is_same_v<Panel, TOGLPanel_safe>)
                QCoreApplication::processEvents();
        };
        if constexpr (std::is_same_v<Panel, TOGLPanel>)
            panel->SetWriteME(true);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
        WaitFrames(5);
    }

    // The test's own waiting runs the message loop as the program does: QTest's waiting sleeps
    // between its passes and would hold back the frames.
    void WaitFrames(int count)
    {
        const size_t until = starts.size() + count;
        waitUntil = until;
        Run(10000);
        ASSERT_GE(starts.size(), until) << "no frames";
    }

    void Run(int ms)
    {
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        waiting = nullptr;
        waitUntil = SIZE_MAX;
    }

    QEventLoop* waiting = nullptr;
    size_t waitUntil = SIZE_MAX;

    double RefreshMs() const { return 1000.0 / panel->DC().Surface->screen()->refreshRate(); }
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
    const double refreshMs = form.RefreshMs();
    EXPECT_NEAR(form.panel->RefreshPeriodMs(), refreshMs, 0.01);

    const size_t first = form.starts.size();
    QElapsedTimer second;
    second.start();
    form.Run(1000);
    const double elapsedMs = second.elapsed();
    const size_t frames = form.starts.size() - first;

    // At most one frame per refresh, with a margin; and the redraw goes on all the while.
    EXPECT_LE(frames, elapsedMs / refreshMs * 1.1 + 2);
    EXPECT_GE(frames, elapsedMs / refreshMs / 4);
    std::vector<double> intervals;
    for (size_t i = first + 1; i < form.starts.size(); ++i)
        intervals.push_back((form.starts[i] - form.starts[i - 1]) / 1e6);
    EXPECT_GE(Median(intervals), refreshMs * 0.9);
}

TYPED_TEST(Pacing, TypingShowsInTheNextFrame)
{
    PacedForm<TypeParam> form;
    std::vector<double> delays;
    for (int press = 0; press < 5; ++press) {
        form.edit->clear();
        // A key press arrives while the window waits for the next refresh, and is taken through
        // the message loop as the window system's input is.
        qint64 posted = 0;
        size_t frame = 0;
        QTimer::singleShot(5 + 3 * press, [&] {
            posted = form.clock.nsecsElapsed();
            frame = form.starts.size();
            form.waitUntil = frame + 1;
            QCoreApplication::postEvent(form.edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        });
        form.Run(5000);
        ASSERT_GT(form.starts.size(), frame) << "no frame after the key press";
        EXPECT_TRUE(form.sawText[frame]) << "press " << press << ": the next frame did not show it";
        delays.push_back((form.starts[frame] - posted) / 1e6);
    }
    // The frame that shows a change starts at the latest one refresh later.
    EXPECT_LE(Median(delays), form.RefreshMs() + 5);

    const QPoint centre = form.panel->mapToGlobal(QPoint(form.panel->width() / 2, form.panel->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QColor c = form.panel->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
        return c.red() == 255 && c.green() == 0;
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
        gaps.push_back((form.starts[i] - form.ends[i - 1]) / 1e6);
    EXPECT_LT(Median(gaps), form.RefreshMs() / 2);
}

}  // namespace
