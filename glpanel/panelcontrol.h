#pragma once
// The OpenGL panel as a control of a form. Its paint cycle comes with its widget, which the back
// end makes when the form is created; the handlers are the control's and receive it as sender.
// Without a back end the panel has no context and paints nothing.

#include "glpanel/oglpanel.h"
#include "platform/controls.h"

#include <functional>

namespace platform {

class TOGLPanelControl : public TControl {
public:
    // The draw handler, called on every OpenGL paint with the context current and the viewport
    // covering the whole panel; it draws one frame into the back buffer and does not swap.
    TNotifyEvent Odrysowanie;
    // The set-up handler, called once, on the first OpenGL paint after it is assigned, before
    // that paint's draw handler.
    TNotifyEvent UstawienieRC;

    // The mouse on the panel, in the panel's pixels. Errors they raise go to the error display.
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown, OnMouseUp;
    std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)> OnMouseMove;
    TMouseWheelEvent OnMouseWheel;

    // The paint cycle of the panel's widget; null before the form is created in an application.
    TOGLPanelCycle* Cycle() const { return m_cycle; }
    void SetCycle(TOGLPanelCycle* cycle) { m_cycle = cycle; }

    const TPanelDC& DC() const
    {
        static const TPanelDC none;
        return m_cycle ? m_cycle->DC() : none;
    }
    TPixelSize ClientPixels() const { return m_cycle ? m_cycle->ClientPixels() : TPixelSize{}; }
    TPixelSize DrawablePixels() const { return m_cycle ? m_cycle->DrawablePixels() : TPixelSize{}; }
    void PictureChanged()
    {
        if (m_cycle)
            m_cycle->PictureChanged();
    }
    void PictureSettled()
    {
        if (m_cycle)
            m_cycle->PictureSettled();
    }

protected:
    using TControl::TControl;

private:
    TOGLPanelCycle* m_cycle = nullptr;
};

// The viewer's panel: OpenGL painting while WriteME is true.
class TOGLPanel : public TOGLPanelControl {
public:
    using TOGLPanelControl::TOGLPanelControl;
    bool WriteME() const { return m_writeME; }
    void SetWriteME(bool on)
    {
        m_writeME = on;
        Changed();
    }
    void CreatePeer() override;

private:
    bool m_writeME = false;
};

// The generator's panel: a paint that arrives inside one of its OpenGL paints gets the ordinary
// panel look.
class TOGLPanel_safe : public TOGLPanelControl {
public:
    using TOGLPanelControl::TOGLPanelControl;
    void CreatePeer() override;
};

}  // namespace platform
