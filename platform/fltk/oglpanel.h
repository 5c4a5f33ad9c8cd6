#pragma once
// The OpenGL panel on FLTK over X11: an Fl_Gl_Window child of its owner, whose context is made
// through GLX (TGLXContext) before the window exists. The paint cycle, its pacing and its rest
// are the panel's own (glpanel/oglpanel.h); this gives them the window: make-current and swap,
// the frame request through the event loop's idle and timeout calls, the ordinary panel look
// drawn by the toolkit, and the mouse.

#include "glpanel/oglpanel.h"
#include "platform/application.h"

#include <FL/Fl_Gl_Window.H>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class TGLXContext;
class TInputWatch;
class TOGLPanelControl;
}  // namespace platform

// A notification handler: receives the object that sends the notification.
using TNotifyEvent = std::function<void(Fl_Widget* Sender)>;

// A handler bound to a method of an object: BindEvent(this, &TForm1::OGLPanel1Odrysowanie).
template <class T>
TNotifyEvent BindEvent(T* object, void (T::*method)(Fl_Widget*))
{
    return [object, method](Fl_Widget* sender) { (object->*method)(sender); };
}

using TMouseEvent = std::function<void(Fl_Widget* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(Fl_Widget* Sender, TShiftState Shift, int X, int Y)>;
// WheelDelta: 120 for each notch turned away from the user, -120 towards.
using TMouseWheelEvent = std::function<void(Fl_Widget* Sender, TShiftState Shift, int WheelDelta, int X, int Y)>;

// The panel. Use TOGLPanel or TOGLPanel_safe.
class TOGLPanelBase : public Fl_Gl_Window, public TOGLPanelCycle {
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

    // A window made smaller than its controls from outside may leave the panel a negative size:
    // it has no pixels then, never fewer than none.
    TPixelSize ClientPixels() const override { return {std::max(0, w()), std::max(0, h())}; }
    int ClientWidth() const { return w(); }
    int ClientHeight() const { return h(); }

    // The form's control the panel is the widget of: its handlers are then the control's, and
    // they receive the control as sender.
    void SetControl(platform::TOGLPanelControl* control) { m_control = control; }

    // The text shown centred in the ordinary panel look; empty unless set.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);

    // The toolkit's side.
    void show() override;
    void hide() override;
    void resize(int X, int Y, int W, int H) override;
    void flush() override;
    void draw() override;
    int handle(int event) override;

protected:
    // The panel is placed at X, Y in `owner` (a window or a group in one), W x H. `format` is
    // what its window and context ask for (PanelPixelFormat).
    TOGLPanelBase(Fl_Group* owner, int X, int Y, int W, int H, bool designing, TVariant variant,
                  const platform::PixelFormatDescriptor& format);

private:
    bool HasSetUpHandler() const override;
    void CallSetUpHandler() override;
    bool HasDrawHandler() const override;
    void CallDrawHandler() override;
    bool MakeCurrent() override;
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

    static void FrameDueNow(void* panel);
    static void FrameDueLater(void* panel);
    void DrawPanelLook(int width, int height) const;
    void Mouse(int event);

    platform::TOGLPanelControl* m_control = nullptr;
    std::vector<int> m_attributes;  // the window's GLX attribute list
    std::unique_ptr<platform::TGLXContext> m_context;
    std::unique_ptr<platform::TInputWatch> m_inputWatch;
    platform::TLifetime m_lifetime;  // calls queued for the panel
    std::string m_caption;
    std::vector<unsigned char> m_look;  // the ordinary look drawn last, bottom row first
    std::string m_lookKey;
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

namespace platform::fltk {

// The widget of a form's OpenGL panel; nullptr before the form is created.
TOGLPanelBase* PanelWidget(const platform::TOGLPanelControl& control);

}  // namespace platform::fltk
