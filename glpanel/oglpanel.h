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

#include "platform/application.h"
#include "platform/pixelformat.h"

#include <FL/Fl_Gl_Window.H>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class TGLXContext;
class TInputWatch;
class TRenderingContext;
}  // namespace platform

// A notification handler: receives the object that sends the notification.
using TNotifyEvent = std::function<void(Fl_Widget* Sender)>;

// A handler bound to a method of an object: BindEvent(this, &TForm1::OGLPanel1Odrysowanie).
template <class T>
TNotifyEvent BindEvent(T* object, void (T::*method)(Fl_Widget*))
{
    return [object, method](Fl_Widget* sender) { (object->*method)(sender); };
}

// The mouse on the panel, in the panel's own coordinates.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// Keys and buttons held: a combination of the ss values.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;
using TMouseEvent = std::function<void(Fl_Widget* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(Fl_Widget* Sender, TShiftState Shift, int X, int Y)>;
// WheelDelta: 120 for each notch turned away from the user, -120 towards.
using TMouseWheelEvent = std::function<void(Fl_Widget* Sender, TShiftState Shift, int WheelDelta, int X, int Y)>;

// A size in pixels.
struct TPixelSize {
    int Width = 0;
    int Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TPixelSize&) const = default;
};

class TOGLPanelBase;

// The drawing target of a panel: its window and the rendering context made for it. Both are
// null in design mode and where no context could be made.
struct TPanelDC {
    TOGLPanelBase* Surface = nullptr;
    platform::TRenderingContext* Context = nullptr;
};

// The pixel format every panel asks for: RGBA 8-8-8-8, 16-bit depth, 1-bit stencil, double
// buffered, drawing to a window with OpenGL.
extern const platform::PixelFormatDescriptor PanelPixelFormat;

// The panel and its paint cycle. Use TOGLPanel or TOGLPanel_safe.
class TOGLPanelBase : public Fl_Gl_Window {
public:
    ~TOGLPanelBase() override;

    // The draw handler, called on every OpenGL paint with the context current and the viewport
    // covering the whole panel; it draws one frame into the back buffer and does not swap.
    TNotifyEvent Odrysowanie;
    // The set-up handler, called once, on the first OpenGL paint after it is assigned, before
    // that paint's draw handler.
    TNotifyEvent UstawienieRC;

    // The mouse on the panel. Errors they raise go to the error display.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;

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
    TPixelSize ClientPixels() const { return {w(), h()}; }
    int ClientWidth() const { return w(); }
    int ClientHeight() const { return h(); }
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

    // The text shown centred in the ordinary panel look; empty unless set.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);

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

    // The toolkit's side.
    void show() override;
    void hide() override;
    void resize(int X, int Y, int W, int H) override;
    void flush() override;
    void draw() override;
    int handle(int event) override;

protected:
    enum class TVariant { Viewer, Safe };
    // The panel is placed at X, Y in `owner` (a window or a group in one), W x H. `format` is
    // what its window and context ask for (PanelPixelFormat).
    TOGLPanelBase(Fl_Group* owner, int X, int Y, int W, int H, bool designing, TVariant variant,
                  const platform::PixelFormatDescriptor& format);

    bool m_writeME = false;   // TOGLPanel: OpenGL painting is on
    bool m_painting = false;  // TOGLPanel_safe: an OpenGL paint is in progress

private:
    using TClock = std::chrono::steady_clock;

    // One paint message: the OpenGL paint cycle, or the ordinary look where that is not ours.
    void PaintMessage();
    bool LeftToOrdinaryPainting() const;
    void OrdinaryPaint();
    void DrawPanelLook(int width, int height) const;
    void Invalidate();
    void LoseContext(const std::string& why);
    void CancelFrameRequest();
    static void FrameDueNow(void* panel);
    static void FrameDueLater(void* panel);
    void FrameDue();
    void WindowChanged();
    void ReportContextFailure();
    void Mouse(int event);

    const TVariant m_variant;
    const bool m_designing;
    std::vector<int> m_attributes;  // the window's GLX attribute list
    std::unique_ptr<platform::TGLXContext> m_context;
    std::unique_ptr<platform::TInputWatch> m_inputWatch;
    platform::TLifetime m_lifetime;  // calls queued for the panel
    TPanelDC m_dc;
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
    int m_maxViewport[2] = {0, 0};  // the largest viewport OpenGL draws
    std::string m_caption;
    std::vector<unsigned char> m_look;  // the ordinary look drawn last, bottom row first
    std::string m_lookKey;
    int m_ordinaryPaints = 0;
    int m_glPaints = 0;
    int m_swaps = 0;
};

// The viewer's panel: OpenGL painting while WriteME is true; DoubleBuffered is set in run mode.
class TOGLPanel : public TOGLPanelBase {
public:
    TOGLPanel(Fl_Group* owner, int X, int Y, int W, int H, bool designing = false);

    // Switching it changes nothing by itself: OpenGL painting starts (or stops) with the next
    // paint the window system asks for (or after the current frame).
    bool WriteME() const { return m_writeME; }
    void SetWriteME(bool on) { m_writeME = on; }
};

// The generator's panel: guards against a paint that arrives inside one of its OpenGL paints.
class TOGLPanel_safe : public TOGLPanelBase {
public:
    TOGLPanel_safe(Fl_Group* owner, int X, int Y, int W, int H, bool designing = false);

    // True while an OpenGL paint is in progress (including while its error box is open).
    bool Painting() const { return m_painting; }
};
