#include "glpanel/oglpanel.h"

#include <algorithm>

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

}  // namespace

std::string TOGLPanelCycle::NoContextMessage()
{
    return "Obrazu nie można tu narysować";
}

std::string TOGLPanelCycle::ContextFailureText() const
{
    return m_contextFailure.empty() ? NoContextMessage() : NoContextMessage() + ": " + m_contextFailure;
}

void TOGLPanelCycle::ContextMade(const TPanelDC& dc, TPixelSize maxViewport)
{
    m_dc = dc;
    m_maxViewport = maxViewport;
    m_firstPaint = true;
}

void TOGLPanelCycle::ContextLost(const std::string& why)
{
    m_contextFailed = true;
    m_contextFailure = why;
}

void TOGLPanelCycle::ReportContextFailure()
{
    // Said once, after the window has appeared.
    if (!m_contextFailed || m_contextFailureShown)
        return;
    m_contextFailureShown = true;
    ReportLater(ContextFailureText());
}

TPixelSize TOGLPanelCycle::DrawablePixels() const
{
    const TPixelSize client = ClientPixels(), screen = ScreenPixels();
    int width = std::min(client.Width, screen.Width);
    int height = std::min(client.Height, screen.Height);
    if (!m_maxViewport.Empty()) {
        width = std::min(width, m_maxViewport.Width);
        height = std::min(height, m_maxViewport.Height);
    }
    return {width, height};
}

double TOGLPanelCycle::RefreshPeriodMs() const
{
    // Read again now and then: the window may have moved to another monitor.
    const auto now = Now();
    if (m_refreshPeriodMs <= 0 || now - m_refreshReadAt > std::chrono::seconds(1)) {
        const double rate = RefreshRateHz();
        // A screen that reports no usable rate counts as the common 60 Hz.
        m_refreshPeriodMs = 1000.0 / (rate >= 10.0 && rate <= 1000.0 ? rate : 60.0);
        m_refreshReadAt = now;
    }
    return m_refreshPeriodMs;
}

void TOGLPanelCycle::WindowChanged()
{
    m_restNotBefore = Now() + SettleGrace;
    PictureChanged();
}

void TOGLPanelCycle::PictureChanged()
{
    m_settled = false;
    m_resting = false;
    // A frame under way asks for the next one when it ends; with OpenGL painting off there is
    // nothing to draw.
    if (m_designing || !HasContext() || m_contextFailed || m_inGLPaint || (m_variant == TVariant::Viewer && !m_writeME))
        return;
    Invalidate();
}

bool TOGLPanelCycle::LeftToOrdinaryPainting() const
{
    if (m_designing || !HasContext() || m_contextFailed || m_reportingError)
        return true;
    return m_variant == TVariant::Viewer ? !m_writeME : m_painting;
}

void TOGLPanelCycle::Invalidate()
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
    const auto now = Now();
    m_frameDue += period;
    if (m_frameDue < now - period)
        m_frameDue = now;
    const double wait = std::chrono::duration<double>(m_frameDue - now).count();
    // Due now: the next pass of the event loop takes the input waiting, then draws.
    RequestFrame(wait < 0.0005 ? 0.0 : wait);
}

void TOGLPanelCycle::DropFrameRequest()
{
    CancelFrameRequest();
    m_framePending = false;
}

void TOGLPanelCycle::FrameDue()
{
    m_framePending = false;
    // A hidden window does not paint; the next expose starts painting again.
    if (!Showing())
        return;
    PaintMessage();
}

void TOGLPanelCycle::Exposed()
{
    if (LeftToOrdinaryPainting())
        OrdinaryPaint();
    else
        WindowChanged();
}

void TOGLPanelCycle::OrdinaryPaint()
{
    ++m_ordinaryPaints;
    PaintOrdinaryLook(m_inGLPaint);
}

void TOGLPanelCycle::PaintMessage()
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
    if (!MakeCurrent()) {
        if (safe)
            m_painting = false;
        ContextLost("sterownik OpenGL nie uaktywnił kontekstu rysowania");
        ReportContextFailure();
        return;
    }
    // 4. Begin paint: the request that brought us here has been consumed.
    DropFrameRequest();
    BeginPaint();
    ++m_glPaints;
    m_inGLPaint = true;
    m_settled = false;
    m_resting = false;
    // 5. The viewport follows the panel's size at this moment; the panel's top row is the
    // drawable part's top row.
    const TPixelSize client = ClientPixels();
    SetViewport(0, DrawablePixels().Height - client.Height, client.Width, client.Height);

    // 6 and 7. A handler may take the panel with it (closing its window): nothing of the panel
    // is touched after that.
    const std::weak_ptr<void> alive = m_lifetime.Token();
    std::exception_ptr failure;
    try {
        if (m_firstPaint && HasSetUpHandler()) {
            CallSetUpHandler();
            if (alive.expired())
                return;
            m_firstPaint = false;
        }
        if (HasDrawHandler()) {
            CallDrawHandler();
            if (alive.expired())
                return;
            // The handler may have run the event loop, and another context may be current.
            MakeCurrent();
            SwapBuffers();
            ++m_swaps;
        }
    } catch (const std::exception&) {
        // A handler that took the panel with it leaves no cycle to finish: the error goes on to
        // whoever delivered the paint.
        if (alive.expired())
            throw;
        // The half-drawn frame is not shown; the rest of the cycle still runs.
        failure = std::current_exception();
        m_settled = false;
    }
    m_inGLPaint = false;

    // 8. End paint.
    EndPaint();
    if (failure) {
        // Paints arriving while the box is open get the ordinary look; the next frame is only
        // requested once the box is closed.
        m_reportingError = true;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            ShowError(error);
        }
        if (alive.expired())
            return;
        m_reportingError = false;
    }
    // 9. The next frame, unless the picture has settled.
    if (m_settled && Now() >= m_restNotBefore)
        m_resting = true;
    else
        Invalidate();
    // 10.
    if (safe)
        m_painting = false;
}
