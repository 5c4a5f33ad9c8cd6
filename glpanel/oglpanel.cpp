#include "glpanel/oglpanel.h"

#include "platform/appshell.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtMath>

#include <GL/gl.h>

#include <exception>
#include <memory>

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

// The panel's native OpenGL window. It covers the whole panel, turns the window system's paint
// events into the panel's paint messages, and hands mouse input on to the panel, so that the
// panel's mouse events work as on any other widget.
class TPanelGLWindow : public QWindow {
public:
    TPanelGLWindow(TOGLPanelBase* panel, const QSurfaceFormat& format) : m_panel(panel)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(format);
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
            m_panel->RepaintRequestArrived();
            return true;
        case QEvent::Resize:
            // The window system has given the window its new size: the next frame fills it.
            m_panel->WindowChanged();
            return QWindow::event(event);
        case QEvent::Expose: {
            m_panel->WindowChanged();
            const bool handled = QWindow::event(event);
            if (isExposed())
                m_panel->PaintMessage();
            return handled;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: {
            // The window lies at the panel's origin, so positions need no translation.
            std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(m_panel, copy.get());
            event->setAccepted(copy->isAccepted());
            return true;
        }
        default:
            return QWindow::event(event);
        }
    }

private:
    TOGLPanelBase* m_panel;
};

TOGLPanelBase::TOGLPanelBase(QWidget* owner, bool designing, TVariant variant, const QSurfaceFormat& format)
    : QWidget(owner), m_variant(variant), m_designing(designing)
{
    if (m_designing)
        return;

    m_clock.start();
    m_nextRefresh.setSingleShot(true);
    m_nextRefresh.setTimerType(Qt::PreciseTimer);
    connect(&m_nextRefresh, &QTimer::timeout, this, [this] { PostRepaintRequest(); });

    // The OpenGL window, hosted in the panel; the context is made for it and left current, so
    // the owner can build display lists and fonts before the first paint.
    auto* window = new TPanelGLWindow(this, format);
    m_container = QWidget::createWindowContainer(window, this);
    m_container->setGeometry(rect());
    window->create();

    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(window->requestedFormat());
    if (!context->create() || !context->makeCurrent(window)) {
        // No OpenGL here: the panel stays an ordinary panel in a window that goes on working,
        // and says why once it is first shown. DC stays empty, so the owner builds nothing.
        delete m_container;
        m_container = nullptr;
        m_contextFailed = true;
        return;
    }
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, m_maxViewport);

    m_dc.Surface = window;
    m_dc.Context = context.release();
    m_firstPaint = true;

    // Input to any window of the program may change what the frames show: it wakes a resting
    // panel.
    QCoreApplication::instance()->installEventFilter(this);
}

TOGLPanelBase::~TOGLPanelBase()
{
    if (m_dc.Context) {
        // Another panel's context that is current stays current.
        if (QOpenGLContext::currentContext() == m_dc.Context)
            m_dc.Context->doneCurrent();
        delete m_dc.Context;
        m_dc.Context = nullptr;
    }
    // The container and its OpenGL window go with the panel's children.
}

QString TOGLPanelBase::Caption() const
{
    return m_captionSet ? m_caption : objectName();
}

void TOGLPanelBase::SetCaption(const QString& caption)
{
    m_caption = caption;
    m_captionSet = true;
    update();
}

void TOGLPanelBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_container) {
        // The OpenGL window covers the part of the panel that has pixels.
        const qreal ratio = m_dc.Surface->devicePixelRatio();
        const QSize drawable = DrawablePixels();
        m_container->setGeometry(0, 0, qMin(width(), qCeil(drawable.width() / ratio)),
                                 qMin(height(), qCeil(drawable.height() / ratio)));
    }
    PictureChanged();
}

bool TOGLPanelBase::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        PictureChanged();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TOGLPanelBase::WindowChanged()
{
    // The window system may still be placing a window just shown or resized, and a frame swapped
    // meanwhile can be lost: frames go on for a moment before the panel rests.
    m_restNotBeforeNs = m_clock.nsecsElapsed() + 250000000;
    PictureChanged();
}

void TOGLPanelBase::PictureChanged()
{
    m_settled = false;
    m_resting = false;
    // A frame under way asks for the next one when it ends; with OpenGL painting off there is
    // nothing to draw.
    if (m_designing || !m_dc.Context || m_inGLPaint || (m_variant == TVariant::Viewer && !m_writeME))
        return;
    Invalidate();
}

bool TOGLPanelBase::LeftToOrdinaryPainting() const
{
    if (m_designing || m_reportingError)
        return true;
    return m_variant == TVariant::Viewer ? !m_writeME : m_painting;
}

void TOGLPanelBase::RepaintRequestArrived()
{
    m_repaintPending = false;
    // A hidden window does not paint; the next expose starts painting again.
    if (m_dc.Surface->isExposed())
        PaintMessage();
}

double TOGLPanelBase::RefreshPeriodMs() const
{
    const QScreen* screen = m_dc.Surface ? m_dc.Surface->screen() : this->screen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    // A screen that reports no usable rate counts as the common 60 Hz.
    return 1000.0 / (rate >= 10.0 && rate <= 1000.0 ? rate : 60.0);
}

void TOGLPanelBase::Invalidate()
{
    // One outstanding request at most, like an update region: an expose answered in between
    // does not start a second chain of frames.
    if (m_repaintPending)
        return;
    m_repaintPending = true;

    // The next frame is due one refresh after the last one was. Counting from when frames were
    // due rather than when they ran keeps the pace of the screen; a frame more than a refresh
    // late starts a new count. Where the swap itself waited for the refresh, the next frame is
    // already due and follows at once.
    const qint64 period = qint64(RefreshPeriodMs() * 1e6);
    const qint64 now = m_clock.nsecsElapsed();
    m_frameDueNs += period;
    if (m_frameDueNs < now - period)
        m_frameDueNs = now;
    const qint64 waitMs = (m_frameDueNs - now + 500000) / 1000000;
    if (waitMs <= 0)
        PostRepaintRequest();
    else
        m_nextRefresh.start(int(waitMs));
}

void TOGLPanelBase::PostRepaintRequest()
{
    // Low priority lets pending input go first.
    QCoreApplication::postEvent(m_dc.Surface, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

QSize TOGLPanelBase::ClientPixels() const
{
    const qreal ratio = m_dc.Surface ? m_dc.Surface->devicePixelRatio() : devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

QSize TOGLPanelBase::LargestDrawable() const
{
    const QScreen* screen = m_dc.Surface ? m_dc.Surface->screen() : this->screen();
    QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (screen)
        largest = (QSizeF(screen->virtualSize()) * screen->devicePixelRatio()).toSize();
    if (m_maxViewport[0] > 0 && m_maxViewport[1] > 0)
        largest = largest.boundedTo(QSize(m_maxViewport[0], m_maxViewport[1]));
    return largest;
}

QSize TOGLPanelBase::DrawablePixels() const
{
    return ClientPixels().boundedTo(LargestDrawable());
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
    m_dc.Context->makeCurrent(m_dc.Surface);
    // 4. Begin paint: the request that brought us here has been consumed.
    ++m_glPaints;
    m_inGLPaint = true;
    m_settled = false;
    m_resting = false;
    // 5. The viewport follows the panel's size at this moment; the panel's top row is the
    // drawable part's top row.
    const QSize pixels = ClientPixels();
    glViewport(0, DrawablePixels().height() - pixels.height(), pixels.width(), pixels.height());

    // 6 and 7. Handlers are copied before the call, so one may reassign itself safely.
    QPointer<TOGLPanelBase> alive(this);
    std::exception_ptr failure;
    try {
        if (m_firstPaint && UstawienieRC) {
            TNotifyEvent setUp = UstawienieRC;
            setUp(this);
            if (!alive)
                return;
            m_firstPaint = false;
        }
        if (Odrysowanie) {
            TNotifyEvent draw = Odrysowanie;
            draw(this);
            if (!alive)
                return;
            m_dc.Context->swapBuffers(m_dc.Surface);
            ++m_swaps;
        }
    } catch (const std::exception& error) {
        // A handler that took the panel with it leaves no cycle to finish: only the report.
        if (!alive) {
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
        if (!alive)
            return;
        m_reportingError = false;
    }
    // 9. The next frame, unless the picture has settled.
    if (m_settled && m_clock.nsecsElapsed() >= m_restNotBeforeNs)
        m_resting = true;
    else
        Invalidate();
    // 10.
    if (safe)
        m_painting = false;
}

void TOGLPanelBase::DrawPanelLook(QPainter& painter, const QRect& rect) const
{
    const QPalette& pal = palette();
    painter.fillRect(rect, pal.color(QPalette::Window));
    // A raised bevel one pixel wide: light on the top and left, shadow on the bottom and right.
    const QRect r = rect.adjusted(0, 0, -1, -1);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(pal.color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter, Caption());
}

QImage TOGLPanelBase::PanelLook(const QSize& pixels, const QSize& client, qreal ratio) const
{
    const QPalette& pal = palette();
    const QString key = QStringLiteral("%1x%2 of %8x%9@%3|%4|%5|%6|%7")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(pal.color(QPalette::Window).rgba())
                            .arg(pal.color(QPalette::WindowText).rgba())
                            .arg(font().toString(), Caption())
                            .arg(client.width())
                            .arg(client.height());
    if (key != m_lookCacheKey || m_lookCache.isNull()) {
        QImage image(pixels, QImage::Format_RGBA8888);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        DrawPanelLook(painter, QRect(QPoint(0, 0), client / ratio));
        painter.end();
        // OpenGL counts rows from the bottom.
        m_lookCache = image.mirrored();
        m_lookCacheKey = key;
    }
    return m_lookCache;
}

void TOGLPanelBase::OrdinaryPaint()
{
    ++m_ordinaryPaints;
    const QSize pixels = DrawablePixels();
    if (pixels.isEmpty())
        return;
    const QImage look = PanelLook(pixels, ClientPixels(), m_dc.Surface->devicePixelRatio());

    // The OpenGL window covers the panel, so the look is put on it with plain OpenGL. This may
    // run inside a frame in progress: every state it touches is saved and restored, and it
    // draws into the front buffer, leaving that frame's back buffer alone; the frame's swap
    // then covers it.
    m_dc.Context->makeCurrent(m_dc.Surface);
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
    glViewport(0, 0, pixels.width(), pixels.height());
    glPixelZoom(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);

    glDrawBuffer(GL_FRONT);
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(look.width(), look.height(), GL_RGBA, GL_UNSIGNED_BYTE, look.constBits());
    glFlush();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

QString TOGLPanelBase::NoContextMessage()
{
    return QStringLiteral("No OpenGL rendering context could be made: the picture cannot be drawn");
}

void TOGLPanelBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Said once, after the window has appeared.
    if (m_contextFailed && !m_contextFailureShown) {
        m_contextFailureShown = true;
        TApplication::PostGuarded(this, [] { throw Exception(NoContextMessage().toStdString()); });
    }
}

void TOGLPanelBase::paintEvent(QPaintEvent*)
{
    // With a context, the OpenGL window covers the panel and answers its own paints.
    if (m_container)
        return;
    ++m_ordinaryPaints;
    QPainter painter(this);
    DrawPanelLook(painter, rect());
}

TOGLPanel::TOGLPanel(QWidget* owner, bool designing)
    : TOGLPanelBase(owner, designing, TVariant::Viewer, ToSurfaceFormat(PanelPixelFormat))
{
    if (!designing)
        SetDoubleBuffered(true);
}

TOGLPanel_safe::TOGLPanel_safe(QWidget* owner, bool designing)
    : TOGLPanelBase(owner, designing, TVariant::Safe, ToSurfaceFormat(PanelPixelFormat))
{
}
