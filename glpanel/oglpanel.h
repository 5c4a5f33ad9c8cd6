#pragma once
// The OpenGL panel: a panel that owns one OpenGL rendering context bound to its own window and
// hands all drawing to its owner through two handlers. On the first OpenGL paint it calls the
// set-up handler (UstawienieRC) once; on every OpenGL paint it calls the draw handler
// (Odrysowanie), swaps the buffers, and asks for the next paint. Input waiting in the event
// loop is handled before the next frame: the panel redraws for as long as the program runs,
// unless its owner says that the picture has settled (PictureSettled); it then rests, using no
// time at all, until something changes. Frames come no faster than the screen refreshes: the
// next paint is due one refresh of the panel's screen after the last one was (a swap that
// waited for the refresh makes it due at once); a frame that took longer than a refresh is
// followed at once.
//
// Two variants share one paint cycle:
//  - TOGLPanel (the viewer's): OpenGL painting is switched on and off by the owner via WriteME.
//  - TOGLPanel_safe (the generator's): a paint that arrives while one of its own OpenGL paints
//    is still running (the draw handler runs the event loop) is answered with ordinary panel
//    painting instead of a nested OpenGL paint; Painting tells that an OpenGL paint is running.
// Whenever a paint is not an OpenGL paint, the panel shows its ordinary look (panel colour,
// bevel, caption) and does not ask for another paint.
//
// A handler that raises ends its own work only: the frame is not swapped, the cycle is finished
// and the error goes to the application's error display; the continuous redraw goes on after
// the error box is closed.
//
// Where the display gives no OpenGL context the panel stays an ordinary panel whose area says
// so in plain words, and says it once more in an error box when it is first shown; the window
// around it goes on working.
//
// This file is the panel's own logic: the paint cycle with its steps and their order, the
// pacing of frames to the screen's refresh, and the rest once the picture has settled. It knows
// no toolkit and no window system. A back end derives the real panel from TOGLPanelCycle and
// supplies what a window does (make-current, begin and end of a paint, swap, the frame request,
// the ordinary panel look, the error display); it calls PaintMessage when a paint is to be
// answered, Exposed when the window system asks for one, FrameDue when a requested frame is due.

#include "platform/application.h"
#include "platform/pixelformat.h"

#include <chrono>
#include <exception>
#include <string>

namespace platform {
class TRenderingContext;
}  // namespace platform

// The mouse on the panel, in the panel's own coordinates.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// Keys and buttons held: a combination of the ss values.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

// A size in pixels.
struct TPixelSize {
    int Width = 0;
    int Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TPixelSize&) const = default;
};

class TOGLPanelCycle;

// The drawing target of a panel: the panel and the rendering context made for its window. Both
// are null in design mode and where no context could be made.
struct TPanelDC {
    TOGLPanelCycle* Surface = nullptr;
    platform::TRenderingContext* Context = nullptr;
};

// The pixel format every panel asks for: RGBA 8-8-8-8, 16-bit depth, 1-bit stencil, double
// buffered, drawing to a window with OpenGL.
extern const platform::PixelFormatDescriptor PanelPixelFormat;

// The panel's paint cycle, pacing and rest. Use a back end's TOGLPanel or TOGLPanel_safe.
class TOGLPanelCycle {
public:
    virtual ~TOGLPanelCycle() = default;
    TOGLPanelCycle(const TOGLPanelCycle&) = delete;
    TOGLPanelCycle& operator=(const TOGLPanelCycle&) = delete;

    // The drawing target. The context is current from the end of the constructor on. Empty in
    // design mode and where no context could be made.
    const TPanelDC& DC() const { return m_dc; }
    // No context could be made for the panel (or it stopped working): it is an ordinary panel
    // that shows ContextFailureText in its area, and says it in the error display once, when it
    // is first shown.
    bool ContextFailed() const { return m_contextFailed; }
    // What the panel says then: NoContextMessage, a colon and why, in plain words.
    std::string ContextFailureText() const;
    static std::string NoContextMessage();

    // The client area in pixels: what the viewport of each OpenGL paint covers.
    virtual TPixelSize ClientPixels() const = 0;
    // The part of the client area that has pixels of its own: its top left, as large as the
    // screen at most (and as OpenGL can draw at once). A client area larger than the screen
    // cannot be seen whole, so its frames cost no more than a screenful: the viewport still
    // covers the whole client area, and what lies beyond this part is not drawn.
    TPixelSize DrawablePixels() const;

    // True until the set-up handler has run once.
    bool FirstPaint() const { return m_firstPaint; }
    // A panel in design mode is an ordinary panel: no context, no handlers.
    bool Designing() const { return m_designing; }

    // Whether the panel's background needs no fill between frames (the viewer's panel sets it).
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool on) { m_doubleBuffered = on; }

    // What the panel has done so far: paints answered with the ordinary panel look, OpenGL
    // paints (each one a pass through the set-up/draw cycle), and buffer swaps.
    int OrdinaryPaints() const { return m_ordinaryPaints; }
    int GLPaints() const { return m_glPaints; }
    int Swaps() const { return m_swaps; }

    // The time between two frames: one refresh of the screen the panel is on (60 Hz where the
    // screen does not say).
    double RefreshPeriodMs() const;

    // Resting. A draw handler whose frame will look the same for as long as nothing changes
    // says so with PictureSettled(); the panel then asks for no further frame. Whatever changes
    // what the frames show calls PictureChanged(), and the next frame comes within one refresh.
    // Input to any of the program's windows, a resize and an expose wake the panel by
    // themselves. A panel whose owner never calls PictureSettled redraws continuously.
    void PictureSettled() { m_settled = true; }
    void PictureChanged();
    // The last frame settled and nothing has changed since: no frame is asked for.
    bool Resting() const { return m_resting; }

protected:
    enum class TVariant { Viewer, Safe };
    using TClock = std::chrono::steady_clock;

    TOGLPanelCycle(TVariant variant, bool designing) : m_variant(variant), m_designing(designing) {}

    // The back end's part of a paint.
    // The set-up and draw handlers: whether one is assigned, and calling it with the panel as
    // sender (a copy of it, so that a handler may reassign itself).
    virtual bool HasSetUpHandler() const = 0;
    virtual void CallSetUpHandler() = 0;
    virtual bool HasDrawHandler() const = 0;
    virtual void CallDrawHandler() = 0;
    // The panel's context made current on its window; false when the driver refuses.
    virtual bool MakeCurrent() = 0;
    // The paint's bracket: the window's update region is taken at the beginning and validated
    // at the end (a window system without update regions does nothing).
    virtual void BeginPaint() {}
    virtual void EndPaint() {}
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void SwapBuffers() = 0;
    // Asks for FrameDue in `seconds`; 0: as soon as the input waiting has been handled. At most
    // one request is outstanding; CancelFrameRequest takes it back.
    virtual void RequestFrame(double seconds) = 0;
    virtual void CancelFrameRequest() = 0;
    // Paints the ordinary panel look. Inside a frame in progress (`insideFrame`: the draw
    // handler runs the event loop) the frame's back buffer and drawing state stay untouched.
    virtual void PaintOrdinaryLook(bool insideFrame) = 0;
    // The application's error display, while the cycle waits.
    virtual void ShowError(const std::exception& error) = 0;
    // The context failure's error box, once the window has appeared; the cycle goes on.
    virtual void ReportLater(const std::string& text) = 0;
    // Whether the window is shown and visible: a hidden window does not paint.
    virtual bool Showing() const = 0;
    // The whole screen in pixels, and the refresh rate in hertz of the panel's monitor (0 where
    // the screen does not say, or the window is not shown).
    virtual TPixelSize ScreenPixels() const = 0;
    virtual double RefreshRateHz() const = 0;
    virtual TClock::time_point Now() const { return TClock::now(); }

    // What the back end tells the cycle.
    // The context is made and current: `dc` is the drawing target, `maxViewport` the largest
    // viewport OpenGL draws.
    void ContextMade(const TPanelDC& dc, TPixelSize maxViewport);
    // No context could be made, or the one made stopped working; `why` in plain words.
    void ContextLost(const std::string& why);
    // Says the context failure in the error display, once.
    void ReportContextFailure();
    // One paint to answer now: an OpenGL paint, or the ordinary look where it is not one. An
    // error of a handler that took the panel with it goes on to the caller.
    void PaintMessage();
    // The window system asks for a paint (the window was shown, exposed or resized).
    void Exposed();
    // A requested frame is due.
    void FrameDue();
    // The window was shown, exposed or resized: frames go on for a while before the panel may
    // rest, since a frame swapped while the window system places the window can be lost.
    void WindowChanged();
    // The window may be on another screen now: its refresh rate is read again.
    void ScreenChanged() { m_refreshPeriodMs = 0; }
    // Takes the outstanding frame request back.
    void DropFrameRequest();
    bool HasContext() const { return m_dc.Context != nullptr; }
    // Whether a paint is left to the ordinary panel painting.
    bool LeftToOrdinaryPainting() const;

    bool m_writeME = false;   // TOGLPanel: OpenGL painting is on
    bool m_painting = false;  // TOGLPanel_safe: an OpenGL paint is in progress

private:
    void OrdinaryPaint();
    void Invalidate();

    const TVariant m_variant;
    const bool m_designing;
    platform::TLifetime m_lifetime;  // tells a paint that a handler took the panel with it
    TPanelDC m_dc;
    TPixelSize m_maxViewport;
    bool m_firstPaint = false;
    bool m_doubleBuffered = false;
    bool m_reportingError = false;
    bool m_contextFailed = false;
    bool m_contextFailureShown = false;
    std::string m_contextFailure;
    bool m_framePending = false;  // a frame is asked for (now or at the next refresh)
    bool m_inGLPaint = false;     // an OpenGL paint is under way
    bool m_settled = false;       // the frame under way is the settled picture
    bool m_resting = false;       // the last frame settled; no frame is asked for
    TClock::time_point m_restNotBefore{};  // no rest before this, after the window was exposed or resized
    TClock::time_point m_frameDue{};       // when the last requested frame was due
    mutable TClock::time_point m_refreshReadAt{};
    mutable double m_refreshPeriodMs = 0;
    int m_ordinaryPaints = 0;
    int m_glPaints = 0;
    int m_swaps = 0;
};
