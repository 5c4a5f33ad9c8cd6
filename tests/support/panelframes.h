#pragma once
// Counting the frames an OpenGL panel draws, so that a window test can wait for the next ones:
//
//   FrameCounter counter(*form->OGLPanel1, [&] { /* look at the state the frame left */ });
//   ...
//   ASSERT_TRUE(counter.Wait(2)) << "no frames";   // two more complete frames
//   ASSERT_TRUE(counter.WaitResting());             // the picture settled, no frame asked for
//
// The counter wraps the panel's draw handler, so it must be made after the handler is assigned
// and outlive the panel's frames.

#include "glpanel/panelcontrol.h"
#include "platform/fltk/oglpanel.h"

#include "ui.h"

#include <chrono>
#include <functional>

namespace testsupport {

class FrameCounter {
public:
    // `afterFrame` runs after each frame the panel's own handler drew.
    explicit FrameCounter(TOGLPanelBase& panel, std::function<void()> afterFrame = {}) : m_panel(panel)
    {
        panel.Odrysowanie = [this, draw = panel.Odrysowanie, afterFrame = std::move(afterFrame)](Fl_Widget* sender) {
            if (draw)
                draw(sender);
            if (afterFrame)
                afterFrame();
            ++m_count;
        };
    }
    // The same for the OpenGL panel of a created form.
    explicit FrameCounter(platform::TOGLPanelControl& panel, std::function<void()> afterFrame = {})
        : m_panel(*platform::fltk::PanelWidget(panel))
    {
        panel.Odrysowanie = [this, draw = panel.Odrysowanie, afterFrame = std::move(afterFrame)](platform::TObject* sender) {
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
        return WaitUntil([&] { return m_count >= until; });
    }

    // Runs the event loop until the panel rests: its picture has settled and it asks for no
    // frame; false after 10 s without.
    bool WaitResting()
    {
        return WaitUntil([&] { return m_panel.Resting(); });
    }

    // Runs the event loop until the panel rests and draws nothing for `ms` milliseconds (a
    // window of an earlier test going away may still expose it once); false after 10 s without.
    bool WaitQuiet(int ms = 300)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
            if (WaitResting() && NoFrameFor(ms))
                return true;
        return false;
    }

    // Runs the event loop for `ms` milliseconds; true when no frame was drawn meanwhile.
    bool NoFrameFor(int ms)
    {
        const int before = m_count;
        return !WaitUntil([&] { return m_count > before; }, ms);
    }

private:
    TOGLPanelBase& m_panel;
    int m_count = 0;
};

}  // namespace testsupport
