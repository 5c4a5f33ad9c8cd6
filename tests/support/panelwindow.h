#pragma once
// An OpenGL panel alone in a window of its own, filling the window's client area and growing
// with it: the window the tests of the panel itself, and of what draws on it, look at.
//
//   PanelWindow<TOGLPanel> window(40, 40, 240, 180);  // or (240, 180): placed by the toolkit
//   window.panel->Odrysowanie = [](Fl_Widget*) { ... };
//   window.Show();                                    // on the screen, its first frame drawn

#include "screen.h"
#include "ui.h"

#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

namespace testsupport {

template <class Panel>
struct PanelWindow {
    Fl_Window owner;
    Panel* panel = nullptr;  // the window's child

    // Further arguments go to the panel's constructor after its place (`designing`).
    template <class... Arguments>
    PanelWindow(int x, int y, int width, int height, Arguments... arguments) : owner(x, y, width, height)
    {
        Fill(arguments...);
    }
    PanelWindow(int width, int height) : owner(width, height) { Fill(); }

    // Shows the window and waits until the panel is on the screen as first drawn.
    void Show()
    {
        owner.show();
        ASSERT_TRUE(WaitUntil([&] { return panel->shown() && panel->visible_r(); })) << "the panel does not show";
        WaitDrawn(owner);
    }

private:
    template <class... Arguments>
    void Fill(Arguments... arguments)
    {
        owner.end();
        panel = new Panel(&owner, 0, 0, owner.w(), owner.h(), arguments...);
        owner.resizable(panel);
    }
};

}  // namespace testsupport
