#include "glpanel/oglpanel.h"

#include "platform/errors.h"
#include "platform/glxcontext.h"
#include "platform/inputwatch.h"
#include "platform/screeninfo.h"

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <exception>

using namespace platform;

const PixelFormatDescriptor PanelPixelFormat = {
    40,                                                      // nSize
    1,                                                       // nVersion
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,  // dwFlags
    PFD_TYPE_RGBA,                                           // iPixelType
    32,                                                      // cColorBits
    8, 0,                                                    // cRedBits, cRedShift
    8, 0,                                                    // cGreenBits, cGreenShift
    8, 0,                                                    // cBlueBits, cBlueShift
    8, 0,                                                    // cAlphaBits, cAlphaShift
    0, 0, 0, 0, 0,                                           // no accumulation buffer
    16,                                                      // cDepthBits
    1,                                                       // cStencilBits
    0,                                                       // cAuxBuffers
    PFD_MAIN_PLANE,                                          // iLayerType
    0,                                                       // bReserved
    0, 0, 0,                                                 // dwLayerMask, dwVisibleMask, dwDamageMask
};

namespace {

// After the window was shown, exposed or resized, frames go on this long before the panel
// rests: the window system may still be placing the window, and a frame swapped meanwhile can
// be lost.
constexpr auto SettleGrace = std::chrono::milliseconds(250);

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
    : Fl_Gl_Window(X, Y, W, H), m_variant(variant), m_designing(designing), m_attributes(GlxAttributes(format))
{
    end();
    // The owner is the panel's parent from the start.
    if (owner)
        owner->add(this);
    if (m_designing)
        return;

    mode(m_attributes.data());
    // The context is made and left current at once, so the owner can build display lists and
    // fonts before the first paint.
    std::string why;
    m_context = TGLXContext::Create(m_attributes, why);
    if (!m_context) {
        // No OpenGL here: the panel stays an ordinary panel in a window that goes on working,
        // and says why once it is first shown. DC stays empty, so the owner builds nothing.
        m_contextFailed = true;
        m_contextFailure = why;
        return;
    }
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, m_maxViewport);
    m_dc.Surface = this;
    m_dc.Context = m_context.get();
    m_firstPaint = true;

    // Input to any window of the program may change what the frames show: it wakes a resting
    // panel.
    m_inputWatch = std::make_unique<TInputWatch>([this] { PictureChanged(); });
}

TOGLPanelBase::~TOGLPanelBase()
{
    CancelFrameRequest();
    m_inputWatch.reset();
    if (m_context) {
        // The objects tied to the context are given back while the window still exists.
        m_context->WindowGoing();
        m_context.reset();
    }
}

std::string TOGLPanelBase::NoContextMessage()
{
    return "Obrazu nie można tu narysować";
}

std::string TOGLPanelBase::ContextFailureText() const
{
    return m_contextFailure.empty() ? NoContextMessage() : NoContextMessage() + ": " + m_contextFailure;
}

void TOGLPanelBase::SetCaption(const std::string& caption)
{
    m_caption = caption;
    redraw();
}

TPixelSize TOGLPanelBase::DrawablePixels() const
{
    int width = std::min(w(), ScreenWidth());
    int height = std::min(h(), ScreenHeight());
    if (m_maxViewport[0] > 0 && m_maxViewport[1] > 0) {
        width = std::min(width, m_maxViewport[0]);
        height = std::min(height, m_maxViewport[1]);
    }
    return {width, height};
}

double TOGLPanelBase::RefreshPeriodMs() const
{
    // Read again now and then: the window may have moved to another monitor.
    const auto now = TClock::now();
    if (m_refreshPeriodMs <= 0 || now - m_refreshReadAt > std::chrono::seconds(1)) {
        const double rate = const_cast<TOGLPanelBase*>(this)->shown() ? RefreshRateHz(this) : 0.0;
        // A screen that reports no usable rate counts as the common 60 Hz.
        m_refreshPeriodMs = 1000.0 / (rate >= 10.0 && rate <= 1000.0 ? rate : 60.0);
        m_refreshReadAt = now;
    }
    return m_refreshPeriodMs;
}

void TOGLPanelBase::show()
{
    if (m_context && !shown()) {
        m_context->ShowWindow(this);
        const TPixelSize drawable = DrawablePixels();
        m_context->LimitWindowSize(drawable.Width, drawable.Height);
        m_refreshPeriodMs = 0;
        WindowChanged();
    } else {
        Fl_Window::show();
    }
    if (m_contextFailed)
        ReportContextFailure();
}

void TOGLPanelBase::hide()
{
    CancelFrameRequest();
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

void TOGLPanelBase::ReportContextFailure()
{
    // Said once, after the window has appeared.
    if (m_contextFailureShown)
        return;
    m_contextFailureShown = true;
    const std::string text = ContextFailureText();
    TApplication::Post(m_lifetime, [text] { throw Exception(text); });
}

void TOGLPanelBase::WindowChanged()
{
    m_restNotBefore = TClock::now() + SettleGrace;
    PictureChanged();
}

void TOGLPanelBase::PictureChanged()
{
    m_settled = false;
    m_resting = false;
    // A frame under way asks for the next one when it ends; with OpenGL painting off there is
    // nothing to draw.
    if (m_designing || !m_context || m_contextFailed || m_inGLPaint || (m_variant == TVariant::Viewer && !m_writeME))
        return;
    Invalidate();
}

bool TOGLPanelBase::LeftToOrdinaryPainting() const
{
    if (m_designing || !m_context || m_contextFailed || m_reportingError)
        return true;
    return m_variant == TVariant::Viewer ? !m_writeME : m_painting;
}

void TOGLPanelBase::Invalidate()
{
    // One outstanding request at most, like an update region: an expose answered in between
    // does not start a second chain of frames.
    if (m_framePending)
        return;
    m_framePending = true;

    // The next frame is due one refresh after the last one was. Counting from when frames were
    // due rather than when they ran keeps the pace of the screen; a frame more than a refresh
    // late starts a new count. Where the swap itself waited for the refresh, the next frame is
    // already due and follows at once.
    const auto period = std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double, std::milli>(RefreshPeriodMs()));
    const auto now = TClock::now();
    m_frameDue += period;
    if (m_frameDue < now - period)
        m_frameDue = now;
    const double wait = std::chrono::duration<double>(m_frameDue - now).count();
    if (wait < 0.0005) {
        // Due now: the next pass of the event loop takes the input waiting, then draws.
        Fl::add_idle(FrameDueNow, this);
    } else {
        Fl::add_timeout(wait, FrameDueLater, this);
    }
}

void TOGLPanelBase::CancelFrameRequest()
{
    Fl::remove_idle(FrameDueNow, this);
    Fl::remove_timeout(FrameDueLater, this);
    m_framePending = false;
}

void TOGLPanelBase::FrameDueNow(void* panel)
{
    Fl::remove_idle(FrameDueNow, panel);
    static_cast<TOGLPanelBase*>(panel)->FrameDue();
}

void TOGLPanelBase::FrameDueLater(void* panel)
{
    static_cast<TOGLPanelBase*>(panel)->FrameDue();
}

void TOGLPanelBase::FrameDue()
{
    m_framePending = false;
    // A hidden window does not paint; the next expose starts painting again.
    if (!shown() || !visible_r())
        return;
    PaintMessage();
}

void TOGLPanelBase::flush()
{
    // No context: an ordinary panel in an ordinary window.
    if (!m_context) {
        ++m_ordinaryPaints;
        Fl_Window::flush();
        return;
    }
    // The window system asks for a paint (the window was exposed, shown or resized).
    if (LeftToOrdinaryPainting()) {
        OrdinaryPaint();
        return;
    }
    WindowChanged();
}

void TOGLPanelBase::draw()
{
    DrawPanelLook(w(), h());
}

void TOGLPanelBase::LoseContext(const std::string& why)
{
    m_contextFailed = true;
    m_contextFailure = why;
    ReportContextFailure();
}

void TOGLPanelBase::PaintMessage()
{
    // 1. Not ours to paint with OpenGL: the ordinary panel look, and no further paint.
    if (LeftToOrdinaryPainting()) {
        OrdinaryPaint();
        return;
    }
    const bool safe = m_variant == TVariant::Safe;
    // 2.
    if (safe)
        m_painting = true;
    // 3.
    if (!m_context->MakeCurrent()) {
        if (safe)
            m_painting = false;
        LoseContext("sterownik OpenGL nie uaktywnił kontekstu rysowania");
        return;
    }
    // 4. Begin paint: the request that brought us here has been consumed.
    CancelFrameRequest();
    ++m_glPaints;
    m_inGLPaint = true;
    m_settled = false;
    m_resting = false;
    // 5. The viewport follows the panel's size at this moment; the panel's top row is the
    // drawable part's top row.
    glViewport(0, DrawablePixels().Height - h(), w(), h());

    // 6 and 7. Handlers are copied before the call, so one may reassign itself safely.
    Fl_Widget_Tracker alive(this);
    std::exception_ptr failure;
    try {
        if (m_firstPaint && UstawienieRC) {
            TNotifyEvent setUp = UstawienieRC;
            setUp(this);
            if (!alive.exists())
                return;
            m_firstPaint = false;
        }
        if (Odrysowanie) {
            TNotifyEvent draw = Odrysowanie;
            draw(this);
            if (!alive.exists())
                return;
            // The handler may have run the event loop, and another context may be current.
            m_context->MakeCurrent();
            m_context->SwapBuffers();
            ++m_swaps;
        }
    } catch (const std::exception& error) {
        // A handler that took the panel with it leaves no cycle to finish: only the report.
        if (!alive.exists()) {
            ShowException(error);
            return;
        }
        // The half-drawn frame is not shown; the rest of the cycle still runs.
        failure = std::current_exception();
        m_settled = false;
    }
    m_inGLPaint = false;

    // 8. End paint.
    if (failure) {
        // Paints arriving while the box is open get the ordinary look; the next frame is only
        // requested once the box is closed.
        m_reportingError = true;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            ShowException(error);
        }
        if (!alive.exists())
            return;
        m_reportingError = false;
    }
    // 9. The next frame, unless the picture has settled.
    if (m_settled && TClock::now() >= m_restNotBefore)
        m_resting = true;
    else
        Invalidate();
    // 10.
    if (safe)
        m_painting = false;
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
    const std::string text = m_contextFailed ? ContextFailureText() : m_caption;
    if (text.empty())
        return;
    fl_color(labelcolor());
    fl_font(labelfont(), labelsize());
    fl_draw(text.c_str(), 8, 8, width - 16, height - 16, FL_ALIGN_CENTER | FL_ALIGN_WRAP, nullptr, 0);
}

void TOGLPanelBase::OrdinaryPaint()
{
    if (!m_context) {
        redraw();
        return;
    }
    ++m_ordinaryPaints;
    const TPixelSize pixels = DrawablePixels();
    if (!shown() || pixels.Empty())
        return;

    // The look is drawn by the toolkit into an image, then put on the OpenGL window.
    const std::string key = std::to_string(pixels.Width) + "x" + std::to_string(pixels.Height) + " of " +
                            std::to_string(w()) + "x" + std::to_string(h()) + "|" + std::to_string(color()) + "|" +
                            std::to_string(labelcolor()) + "|" + std::to_string(labelfont()) + "|" +
                            std::to_string(labelsize()) + "|" + m_caption + "|" + std::to_string(m_contextFailed);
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
    const bool insideFrame = m_inGLPaint;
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
        if (!OnMouseWheel)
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

TOGLPanel::TOGLPanel(Fl_Group* owner, int X, int Y, int W, int H, bool designing)
    : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Viewer, PanelPixelFormat)
{
    if (!designing)
        SetDoubleBuffered(true);
}

TOGLPanel_safe::TOGLPanel_safe(Fl_Group* owner, int X, int Y, int W, int H, bool designing)
    : TOGLPanelBase(owner, X, Y, W, H, designing, TVariant::Safe, PanelPixelFormat)
{
}
