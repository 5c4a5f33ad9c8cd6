#include "platform/fltk/oglpanel.h"

#include "glpanel/panelcontrol.h"
#include "platform/errors.h"
#include "platform/fltk/forms.h"
#include "platform/fltk/glxcontext.h"
#include "platform/fltk/screeninfo.h"
#include "platform/inputwatch.h"
#include "platform/x11/pixelformat.h"

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include <GL/gl.h>

#include <cstring>
#include <exception>

using namespace platform;

namespace {

TShiftState ShiftState()
{
    const int state = Fl::event_state();
    TShiftState shift = 0;
    if (state & FL_SHIFT) shift |= ssShift;
    if (state & FL_ALT) shift |= ssAlt;
    if (state & FL_CTRL) shift |= ssCtrl;
    if (state & FL_BUTTON1) shift |= ssLeft;
    if (state & FL_BUTTON3) shift |= ssRight;
    if (state & FL_BUTTON2) shift |= ssMiddle;
    return shift;
}

TMouseButton Button()
{
    switch (Fl::event_button()) {
    case FL_RIGHT_MOUSE: return TMouseButton::mbRight;
    case FL_MIDDLE_MOUSE: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

}  // namespace

TOGLPanelBase::TOGLPanelBase(Fl_Group* owner, int X, int Y, int W, int H, bool designing, TVariant variant,
                             const PixelFormatDescriptor& format)
    : Fl_Gl_Window(X, Y, W, H), TOGLPanelCycle(variant, designing), m_attributes(GlxAttributes(format))
{
    end();
    // The owner is the panel's parent from the start.
    if (owner)
        owner->add(this);
    if (designing)
        return;

    mode(m_attributes.data());
    // The context is made and left current at once, so the owner can build display lists and
    // fonts before the first paint.
    std::string why;
    m_context = TGLXContext::Create(m_attributes, why);
    if (!m_context) {
        // No OpenGL here: the panel stays an ordinary panel in a window that goes on working,
        // and says why once it is first shown. DC stays empty, so the owner builds nothing.
        ContextLost(why);
        return;
    }
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    ContextMade(TPanelDC{this, m_context.get()}, TPixelSize{maxViewport[0], maxViewport[1]});

    // Input to any window of the program may change what the frames show: it wakes a resting
    // panel.
    m_inputWatch = std::make_unique<TInputWatch>([this] { PictureChanged(); });
}

TOGLPanelBase::~TOGLPanelBase()
{
    DropFrameRequest();
    m_inputWatch.reset();
    if (m_context) {
        // The objects tied to the context are given back while the window still exists.
        m_context->WindowGoing();
        m_context.reset();
    }
}

void TOGLPanelBase::SetCaption(const std::string& caption)
{
    m_caption = caption;
    redraw();
}

void TOGLPanelBase::show()
{
    if (m_context && !shown()) {
        m_context->ShowWindow(this);
        const TPixelSize drawable = DrawablePixels();
        m_context->LimitWindowSize(drawable.Width, drawable.Height);
        ScreenChanged();
        WindowChanged();
    } else {
        Fl_Window::show();
    }
    ReportContextFailure();
}

void TOGLPanelBase::hide()
{
    DropFrameRequest();
    if (m_context)
        m_context->WindowGoing();
    Fl_Gl_Window::hide();
}

void TOGLPanelBase::resize(int X, int Y, int W, int H)
{
    const bool sized = W != w() || H != h();
    Fl_Gl_Window::resize(X, Y, W, H);
    if (m_context) {
        // The window's own pixels cover the part of the panel that has pixels.
        const TPixelSize drawable = DrawablePixels();
        m_context->LimitWindowSize(drawable.Width, drawable.Height);
    }
    if (sized)
        WindowChanged();
}

bool TOGLPanelBase::HasSetUpHandler() const
{
    return m_control ? bool(m_control->UstawienieRC) : bool(UstawienieRC);
}

bool TOGLPanelBase::HasDrawHandler() const
{
    return m_control ? bool(m_control->Odrysowanie) : bool(Odrysowanie);
}

// The handlers are called through a copy of them, so that one may reassign itself.
void TOGLPanelBase::CallSetUpHandler()
{
    if (m_control) {
        platform::TNotifyEvent setUp = m_control->UstawienieRC;
        setUp(m_control);
        return;
    }
    ::TNotifyEvent setUp = UstawienieRC;
    setUp(this);
}

void TOGLPanelBase::CallDrawHandler()
{
    if (m_control) {
        platform::TNotifyEvent draw = m_control->Odrysowanie;
        draw(m_control);
        return;
    }
    ::TNotifyEvent draw = Odrysowanie;
    draw(this);
}

bool TOGLPanelBase::MakeCurrent()
{
    return m_context->MakeCurrent();
}

void TOGLPanelBase::SetViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

void TOGLPanelBase::SwapBuffers()
{
    m_context->SwapBuffers();
}

void TOGLPanelBase::ShowError(const std::exception& error)
{
    ShowException(error);
}

void TOGLPanelBase::ReportLater(const std::string& text)
{
    TApplication::Post(m_lifetime, [text] { throw Exception(text); });
}

bool TOGLPanelBase::Showing() const
{
    // The toolkit asks for a window of its own to say whether it is shown.
    auto* self = const_cast<TOGLPanelBase*>(this);
    return self->shown() && visible_r();
}

TPixelSize TOGLPanelBase::ScreenPixels() const
{
    return {ScreenWidth(), ScreenHeight()};
}

double TOGLPanelBase::RefreshRateHz() const
{
    return const_cast<TOGLPanelBase*>(this)->shown() ? platform::RefreshRateHz(this) : 0.0;
}

void TOGLPanelBase::RequestFrame(double seconds)
{
    if (seconds <= 0)
        Fl::add_idle(FrameDueNow, this);
    else
        Fl::add_timeout(seconds, FrameDueLater, this);
}

void TOGLPanelBase::CancelFrameRequest()
{
    Fl::remove_idle(FrameDueNow, this);
    Fl::remove_timeout(FrameDueLater, this);
}

void TOGLPanelBase::FrameDueNow(void* panel)
{
    Fl::remove_idle(FrameDueNow, panel);
    FrameDueLater(panel);
}

void TOGLPanelBase::FrameDueLater(void* panel)
{
    // The error of a handler that took the panel with it is reported here, inside the loop's
    // call, and does not cross the event loop.
    try {
        static_cast<TOGLPanelBase*>(panel)->FrameDue();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TOGLPanelBase::flush()
{
    // The window system asks for a paint (the window was exposed, shown or resized).
    Exposed();
}

void TOGLPanelBase::draw()
{
    DrawPanelLook(w(), h());
}

void TOGLPanelBase::DrawPanelLook(int width, int height) const
{
    // A raised bevel one pixel wide around the panel colour, the caption in the middle; a panel
    // that cannot draw says so there instead.
    fl_color(color());
    fl_rectf(0, 0, width, height);
    fl_color(fl_color_average(FL_WHITE, color(), 0.7f));
    fl_xyline(0, 0, width - 1);
    fl_yxline(0, 0, height - 1);
    fl_color(fl_darker(color()));
    fl_xyline(0, height - 1, width - 1);
    fl_yxline(width - 1, 0, height - 1);
    const std::string text = ContextFailed() ? ContextFailureText() : m_caption;
    if (text.empty())
        return;
    fl_color(labelcolor());
    fl_font(labelfont(), labelsize());
    fl_draw(text.c_str(), 8, 8, width - 16, height - 16, FL_ALIGN_CENTER | FL_ALIGN_WRAP, nullptr, 0);
}

void TOGLPanelBase::PaintOrdinaryLook(bool insideFrame)
{
    // No context: an ordinary panel in an ordinary window.
    if (!m_context) {
        Fl_Window::flush();
        return;
    }
    const TPixelSize pixels = DrawablePixels();
    if (!shown() || pixels.Empty())
        return;

    // The look is drawn by the toolkit into an image, then put on the OpenGL window.
    const std::string key = std::to_string(pixels.Width) + "x" + std::to_string(pixels.Height) + " of " +
                            std::to_string(w()) + "x" + std::to_string(h()) + "|" + std::to_string(color()) + "|" +
                            std::to_string(labelcolor()) + "|" + std::to_string(labelfont()) + "|" +
                            std::to_string(labelsize()) + "|" + m_caption + "|" + std::to_string(ContextFailed());
    if (key != m_lookKey) {
        Fl_RGB_Image* image = nullptr;
        {
            Fl_Image_Surface surface(pixels.Width, pixels.Height);
            surface.set_current();
            DrawPanelLook(w(), h());
            image = surface.image();
        }
        Fl_Display_Device::display_device()->set_current();
        m_look.assign(size_t(pixels.Width) * size_t(pixels.Height) * 3, 0);
        if (image && image->d() == 3 && image->w() == pixels.Width && image->h() == pixels.Height) {
            const auto* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
            const size_t row = size_t(pixels.Width) * 3;
            const size_t stride = image->ld() ? size_t(image->ld()) : row;
            // OpenGL counts rows from the bottom.
            for (int y = 0; y < pixels.Height; ++y)
                std::memcpy(&m_look[size_t(pixels.Height - 1 - y) * row], data + size_t(y) * stride, row);
        }
        delete image;
        m_lookKey = key;
    }

    // The OpenGL window covers the panel, so the look is put on it with plain OpenGL. Inside a
    // frame in progress (the generator's draw handler runs the event loop) every state it
    // touches is saved and restored, and it draws into the front buffer, leaving that frame's
    // back buffer alone; the frame's swap then covers it. Otherwise it is a frame of its own.
    if (!m_context->MakeCurrent())
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG, GL_LIGHTING,
                       GL_TEXTURE_1D, GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_DITHER})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, pixels.Width, pixels.Height);
    glPixelZoom(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);

    glDrawBuffer(insideFrame ? GL_FRONT : GL_BACK);
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(pixels.Width, pixels.Height, GL_RGB, GL_UNSIGNED_BYTE, m_look.data());
    if (insideFrame)
        glFlush();
    else
        m_context->SwapBuffers();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

int TOGLPanelBase::handle(int event)
{
    switch (event) {
    case FL_ENTER:
        // Taken, so that moves over the panel come to it.
        Fl_Gl_Window::handle(event);
        return 1;
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE:
    case FL_MOVE:
        Mouse(event);
        return 1;
    case FL_MOUSEWHEEL:
        if (!(m_control ? bool(m_control->OnMouseWheel) : bool(OnMouseWheel)))
            break;
        Mouse(event);
        return 1;
    default:
        break;
    }
    return Fl_Gl_Window::handle(event);
}

void TOGLPanelBase::Mouse(int event)
{
    const int x = Fl::event_x(), y = Fl::event_y();
    TApplication::Guarded([&] {
        if (m_control) {
            platform::TOGLPanelControl& c = *m_control;
            if (event == FL_PUSH && c.OnMouseDown)
                c.OnMouseDown(&c, Button(), ShiftState(), x, y);
            else if (event == FL_RELEASE && c.OnMouseUp)
                c.OnMouseUp(&c, Button(), ShiftState(), x, y);
            else if ((event == FL_DRAG || event == FL_MOVE) && c.OnMouseMove)
                c.OnMouseMove(&c, ShiftState(), x, y);
            else if (event == FL_MOUSEWHEEL && c.OnMouseWheel && Fl::event_dy() != 0)
                c.OnMouseWheel(&c, ShiftState(), -120 * Fl::event_dy(), x, y);
            return;
        }
        switch (event) {
        case FL_PUSH:
            if (OnMouseDown)
                OnMouseDown(this, Button(), ShiftState(), x, y);
            break;
        case FL_RELEASE:
            if (OnMouseUp)
                OnMouseUp(this, Button(), ShiftState(), x, y);
            break;
        case FL_DRAG:
        case FL_MOVE:
            if (OnMouseMove)
                OnMouseMove(this, ShiftState(), x, y);
            break;
        case FL_MOUSEWHEEL:
            if (OnMouseWheel && Fl::event_dy() != 0)
                OnMouseWheel(this, ShiftState(), -120 * Fl::event_dy(), x, y);
            break;
        default:
            break;
        }
    });
}

::TOGLPanel::TOGLPanel(Fl_Group* owner, int X, int Y, int W, int H, bool designing)
    : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Viewer, PanelPixelFormat)
{
    if (!designing)
        SetDoubleBuffered(true);
}

::TOGLPanel_safe::TOGLPanel_safe(Fl_Group* owner, int X, int Y, int W, int H, bool designing)
    : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Safe, PanelPixelFormat)
{
}

void platform::TOGLPanel::CreatePeer()
{
    const fltk::TPlace place(*this);
    auto* panel = new ::TOGLPanel(Fl_Group::current(), place.x, place.y, place.w, place.h);
    panel->SetControl(this);
    SetCycle(panel);
    fltk::Attach(*this, panel, [this, panel] { panel->SetWriteME(WriteME()); });
}

void platform::TOGLPanel_safe::CreatePeer()
{
    const fltk::TPlace place(*this);
    auto* panel = new ::TOGLPanel_safe(Fl_Group::current(), place.x, place.y, place.w, place.h);
    panel->SetControl(this);
    SetCycle(panel);
    fltk::Attach(*this, panel);
}

TOGLPanelBase* platform::fltk::PanelWidget(const platform::TOGLPanelControl& control)
{
    return dynamic_cast<TOGLPanelBase*>(control.Cycle());
}
