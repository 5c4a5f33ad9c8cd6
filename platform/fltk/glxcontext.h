#pragma once
// The OpenGL rendering context of a window on the X display (GLX). The context is made before
// its window exists, on a stand-in drawable of its own that is never shown, so that display
// lists and fonts can be built at once; the window, once shown, is made with the same visual, and
// the context draws into it from then on. Every step that can fail is checked: a display
// without OpenGL, a pixel format no visual has, a context the driver refuses, a make-current
// that fails.

#include "platform/renderingcontext.h"

#include <memory>
#include <string>
#include <vector>

class Fl_Window;

namespace platform {

class TGLXContext final : public TRenderingContext {
public:
    // A context for the pixel format the GLX attribute list `attributes` asks for (see
    // GlxAttributes), current on its stand-in when this returns. Null when the display cannot
    // give one; `why` then says why in plain words.
    static std::unique_ptr<TGLXContext> Create(const std::vector<int>& attributes, std::string& why);
    ~TGLXContext() override;

    // Makes `window`'s own X window, with the context's visual, and shows it. The window is
    // what the context draws into from then on, whenever it is shown.
    void ShowWindow(Fl_Window* window);
    // The window is about to be hidden (its X window goes): the context leaves it for the
    // stand-in if it is current there.
    void WindowGoing();
    // Keeps the window's X window at most `width` x `height` pixels, whatever its widget's
    // size: the part beyond is never drawn, so it costs nothing.
    void LimitWindowSize(int width, int height);

    // Current on the window when it is shown, else on the stand-in.
    bool MakeCurrent() override;
    bool IsCurrent() const override;
    void DoneCurrent() override;

    // Shows the frame drawn into the window's back buffer. The driver is asked to let a swap
    // wait for the screen's refresh; where it cannot (a software renderer on a virtual display)
    // swaps return at once.
    void SwapBuffers();

private:
    struct TImpl;
    explicit TGLXContext(std::unique_ptr<TImpl> impl);
    unsigned long Drawable() const;

    std::unique_ptr<TImpl> m_impl;
    Fl_Window* m_window = nullptr;
    unsigned long m_pacedDrawable = 0;  // the window whose swaps were asked to wait for the refresh
};

}  // namespace platform
