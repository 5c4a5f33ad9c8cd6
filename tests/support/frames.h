#pragma once
// Counting the frames an OpenGL panel draws, so that a window test can wait for the next ones:
//
//   FrameCounter counter(*form->OGLPanel1, [&] { /* look at the state the frame left */ });
//   ...
//   ASSERT_TRUE(counter.Wait(2)) << "no frames";   // two more complete frames
//
// The counter wraps the panel's draw handler, so it must be made after the handler is assigned
// and outlive the panel's frames.

#include "glpanel/oglpanel.h"

#include <QTest>

#include <functional>

namespace testsupport {

class FrameCounter {
public:
    // `afterFrame` runs after each frame the panel's own handler drew.
    explicit FrameCounter(TOGLPanelBase& panel, std::function<void()> afterFrame = {})
    {
        panel.Odrysowanie = [this, draw = panel.Odrysowanie,
                             afterFrame = std::move(afterFrame)](QObject* sender) {
            if (draw)
                draw(sender);
            if (afterFrame)
                afterFrame();
            ++m_count;
        };
    }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    int Count() const { return m_count; }

    // Runs the event loop until `frames` more frames are complete; false after 10 s without.
    bool Wait(int frames)
    {
        const int until = m_count + frames;
        return QTest::qWaitFor([&] { return m_count >= until; }, 10000);
    }

private:
    int m_count = 0;
};

}  // namespace testsupport
