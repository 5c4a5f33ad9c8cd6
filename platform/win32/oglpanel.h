#pragma once
// The OpenGL panel on the Win32 API: a child window of its owner, of a class whose windows each
// have their own device context (CS_OWNDC), taken once and held for the panel's life; the
// context is made on it through WGL (TWGLContext) when the panel is made. The paint cycle, its
// pacing and its rest are the panel's own (glpanel/oglpanel.h); this gives them the window:
// WM_PAINT with BeginPaint/EndPaint around each OpenGL paint, the frame request as an
// invalidation without erase (after a timer where the frame is due later), SwapBuffers, the
// ordinary panel look drawn with GDI, and the mouse. The viewer's panel (DoubleBuffered) has no
// background fill; input to any window of the program's thread wakes a resting panel.

#include "glpanel/oglpanel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct HWND__;
struct tagPAINTSTRUCT;

namespace platform {
class TWGLContext;
}  // namespace platform

class TOGLPanelBase;

// A notification handler: receives the panel that sends the notification.
using TPanelNotifyEvent = std::function<void(TOGLPanelBase* Sender)>;
using TPanelMouseEvent = std::function<void(TOGLPanelBase* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TPanelMouseMoveEvent = std::function<void(TOGLPanelBase* Sender, TShiftState Shift, int X, int Y)>;
// WheelDelta: 120 for each notch turned away from the user, -120 towards.
using TPanelMouseWheelEvent = std::function<void(TOGLPanelBase* Sender, TShiftState Shift, int WheelDelta, int X, int Y)>;

// The panel. Use TOGLPanel or TOGLPanel_safe.
class TOGLPanelBase : public TOGLPanelCycle {
public:
    ~TOGLPanelBase() override;

    // The draw handler, called on every OpenGL paint with the context current and the viewport
    // covering the whole panel; it draws one frame into the back buffer and does not swap.
    TPanelNotifyEvent Odrysowanie;
    // The set-up handler, called once, on the first OpenGL paint after it is assigned, before
    // that paint's draw handler.
    TPanelNotifyEvent UstawienieRC;

    // The mouse on the panel, in its client coordinates. Errors they raise go to the error display.
    TPanelMouseEvent OnMouseDown;
    TPanelMouseMoveEvent OnMouseMove;
    TPanelMouseEvent OnMouseUp;
    TPanelMouseWheelEvent OnMouseWheel;

    // Where the panels' errors are shown (a handler's, the context failure's). The application
    // points it at its error display; until it does, the text goes to standard error.
    static std::function<void(const std::string& text)> ErrorDisplay;

    // The panel's window.
    HWND__* Handle() const { return m_window; }
    // Places the panel in its owner's client area.
    void SetBounds(int X, int Y, int W, int H);
    TPixelSize ClientPixels() const override;
    int ClientWidth() const { return ClientPixels().Width; }
    int ClientHeight() const { return ClientPixels().Height; }

    // The text shown centred in the ordinary panel look; empty unless set.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);

protected:
    // The panel is placed at X, Y in `owner`'s client area, W x H. `format` is what its window
    // and context ask for (PanelPixelFormat).
    TOGLPanelBase(HWND__* owner, int X, int Y, int W, int H, bool designing, TVariant variant,
                  const platform::PixelFormatDescriptor& format);

private:
    bool HasSetUpHandler() const override { return bool(UstawienieRC); }
    void CallSetUpHandler() override;
    bool HasDrawHandler() const override { return bool(Odrysowanie); }
    void CallDrawHandler() override;
    bool MakeCurrent() override;
    void BeginPaint() override;
    void EndPaint() override;
    void SetViewport(int x, int y, int width, int height) override;
    void SwapBuffers() override;
    void RequestFrame(double seconds) override;
    void CancelFrameRequest() override;
    void PaintOrdinaryLook(bool insideFrame) override;
    void ShowError(const std::exception& error) override;
    void ReportLater(const std::string& text) override;
    bool Showing() const override;
    TPixelSize ScreenPixels() const override;
    double RefreshRateHz() const override;

    struct TWindowClass;
    friend struct TWindowClass;
    // The panel window's messages; false where the default handling is to follow.
    bool Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result);
    void Paint();
    void Mouse(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Runs `call` with its error shown in the error display.
    void Guarded(const std::function<void()>& call);

    HWND__* m_window = nullptr;
    std::unique_ptr<platform::TWGLContext> m_context;
    std::unique_ptr<tagPAINTSTRUCT> m_paintInfo;  // filled by BeginPaint, handed back to EndPaint
    bool m_frameRequested = false;                // the window was invalidated for a frame
    bool m_timerSet = false;                      // a frame waits for the refresh
    TPixelSize m_size;
    std::string m_caption;
    std::string m_report;  // the context failure, posted to be said
    platform::TLifetime m_lifetime;
};

// The viewer's panel: OpenGL painting while WriteME is true; DoubleBuffered is set in run mode.
class TOGLPanel : public TOGLPanelBase {
public:
    TOGLPanel(HWND__* owner, int X, int Y, int W, int H, bool designing = false);

    // Switching it changes nothing by itself: OpenGL painting starts (or stops) with the next
    // paint the window system asks for (or after the current frame).
    bool WriteME() const { return m_writeME; }
    void SetWriteME(bool on) { m_writeME = on; }
};

// The generator's panel: guards against a paint that arrives inside one of its OpenGL paints.
class TOGLPanel_safe : public TOGLPanelBase {
public:
    TOGLPanel_safe(HWND__* owner, int X, int Y, int W, int H, bool designing = false);

    // True while an OpenGL paint is in progress (including while its error box is open).
    bool Painting() const { return m_painting; }
};
