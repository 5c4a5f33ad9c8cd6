#pragma once
// The OpenGL panel: a panel that owns one OpenGL rendering context bound to its own native
// window and hands all drawing to its owner through two handlers. On the first OpenGL paint it
// calls the set-up handler (UstawienieRC) once; on every OpenGL paint it calls the draw handler
// (Odrysowanie), swaps the buffers, and asks for the next paint. The next paint is a
// low-priority posted event, so pending input is always handled before the next frame: the
// panel redraws for as long as the program runs, unless its owner says that the picture has
// settled (PictureSettled); it then rests until something changes. Frames come no faster than the screen
// refreshes: where the buffer swap does not wait for the refresh (software rendering, a virtual
// display), the next paint is asked for at the next refresh of the panel's screen, counted from
// the last frame's; a frame that took longer than a refresh is followed at once.
//
// Two variants share one paint cycle:
//  - TOGLPanel (the viewer's): OpenGL painting is switched on and off by the owner via WriteME.
//  - TOGLPanel_safe (the generator's): a paint that arrives while one of its own OpenGL paints
//    is still running (the draw handler pumps the message loop) is answered with ordinary panel
//    painting instead of a nested OpenGL paint; Painting tells that an OpenGL paint is running.
// Whenever a paint is not an OpenGL paint, the panel shows its ordinary look (panel colour,
// bevel, caption) and does not ask for another paint.
//
// A handler that raises ends its own work only: the frame is not swapped, the cycle is finished
// and the error goes to the application's error display; the continuous redraw goes on after
// the error box is closed.

#include "platform/pixelformat.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>

#include <functional>

class QOpenGLContext;
class QWindow;

// A notification handler: receives the object that sends the notification.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// A handler bound to a method of an object: BindEvent(this, &TForm1::OGLPanel1Odrysowanie).
template <class T>
TNotifyEvent BindEvent(T* object, void (T::*method)(QObject*))
{
    return [object, method](QObject* sender) { (object->*method)(sender); };
}

// The drawing target of a panel: its OpenGL window and the rendering context made for it.
// Both are null in design mode.
struct TPanelDC {
    QWindow* Surface = nullptr;
    QOpenGLContext* Context = nullptr;
};

// The pixel format every panel asks for: RGBA 8-8-8-8, 16-bit depth, 1-bit stencil, double
// buffered, drawing to a window with OpenGL.
extern const platform::PixelFormatDescriptor PanelPixelFormat;

class TPanelGLWindow;

// The panel and its paint cycle. Use TOGLPanel or TOGLPanel_safe.
class TOGLPanelBase : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    ~TOGLPanelBase() override;

    // The draw handler, called on every OpenGL paint with the context current and the viewport
    // covering the whole panel; it draws one frame into the back buffer and does not swap.
    TNotifyEvent Odrysowanie;
    // The set-up handler, called once, on the first OpenGL paint after it is assigned, before
    // that paint's draw handler.
    TNotifyEvent UstawienieRC;

    // The drawing target. The context is current from the end of the constructor on. Empty in
    // design mode and where no context could be made.
    const TPanelDC& DC() const { return m_dc; }
    // No context could be made for the panel: it stays an ordinary panel, and says so in the
    // error display once, when it is first shown.
    bool ContextFailed() const { return m_contextFailed; }
    static QString NoContextMessage();

    // The client area in device pixels: what the viewport of each OpenGL paint covers.
    QSize ClientPixels() const;
    // The part of the client area that has pixels of its own: its top left, as large as the
    // screen at most (and as OpenGL can draw at once). A client area larger than the screen
    // cannot be seen whole, so its frames cost no more than a screenful: the viewport still
    // covers the whole client area, and what lies beyond this part is not drawn.
    QSize DrawablePixels() const;

    // True until the set-up handler has run once.
    bool FirstPaint() const { return m_firstPaint; }
    // A panel in design mode is an ordinary panel: no OpenGL window, no context, no handlers.
    bool Designing() const { return m_designing; }

    // Whether the panel's background needs no fill between frames (the viewer's panel sets it).
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool on) { m_doubleBuffered = on; }

    // The text shown centred in the ordinary panel look; the object name until set.
    QString Caption() const;
    void SetCaption(const QString& caption);

    // What the panel has done so far: paints answered with the ordinary panel look, OpenGL
    // paints (each one a pass through the set-up/draw cycle), and buffer swaps.
    int OrdinaryPaints() const { return m_ordinaryPaints; }
    int GLPaints() const { return m_glPaints; }
    int Swaps() const { return m_swaps; }

    // The time between two frames: one refresh of the screen the panel is on.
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
    // `format` is what the panel's window and context ask for (PanelPixelFormat's).
    TOGLPanelBase(QWidget* owner, bool designing, TVariant variant, const QSurfaceFormat& format);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_writeME = false;   // TOGLPanel: OpenGL painting is on
    bool m_painting = false;  // TOGLPanel_safe: an OpenGL paint is in progress

private:
    friend class TPanelGLWindow;

    // One paint message for the OpenGL window (an expose or a repaint request).
    void PaintMessage();
    void RepaintRequestArrived();
    bool LeftToOrdinaryPainting() const;
    void OrdinaryPaint();
    void Invalidate();
    void PostRepaintRequest();
    void WindowChanged();
    QImage PanelLook(const QSize& pixels, const QSize& client, qreal ratio) const;
    QSize LargestDrawable() const;
    void DrawPanelLook(QPainter& painter, const QRect& rect) const;

    const TVariant m_variant;
    const bool m_designing;
    bool m_firstPaint = false;
    bool m_doubleBuffered = false;
    bool m_reportingError = false;
    bool m_contextFailed = false;
    bool m_contextFailureShown = false;
    bool m_repaintPending = false;
    bool m_captionSet = false;
    bool m_inGLPaint = false;  // an OpenGL paint is under way
    bool m_settled = false;    // the frame under way is the settled picture
    bool m_resting = false;    // the last frame settled; no frame is asked for
    qint64 m_restNotBeforeNs = 0;  // no rest before this time, after the window was exposed or resized
    QString m_caption;
    TPanelDC m_dc;
    QWidget* m_container = nullptr;
    int m_maxViewport[2] = {0, 0};  // the largest viewport OpenGL draws
    mutable QImage m_lookCache;
    mutable QString m_lookCacheKey;
    QElapsedTimer m_clock;
    qint64 m_frameDueNs = 0;  // when the last requested frame was due
    QTimer m_nextRefresh;     // waits for the refresh of the next frame
    int m_ordinaryPaints = 0;
    int m_glPaints = 0;
    int m_swaps = 0;
};

// The viewer's panel: OpenGL painting while WriteME is true; DoubleBuffered is set in run mode.
class TOGLPanel : public TOGLPanelBase {
    Q_OBJECT
    Q_PROPERTY(bool WriteME READ WriteME WRITE SetWriteME)
public:
    explicit TOGLPanel(QWidget* owner, bool designing = false);

    // Switching it changes nothing by itself: OpenGL painting starts (or stops) with the next
    // paint the window system asks for (or after the current frame).
    bool WriteME() const { return m_writeME; }
    void SetWriteME(bool on) { m_writeME = on; }
};

// The generator's panel: guards against a paint that arrives inside one of its OpenGL paints.
class TOGLPanel_safe : public TOGLPanelBase {
    Q_OBJECT
public:
    explicit TOGLPanel_safe(QWidget* owner, bool designing = false);

    // True while an OpenGL paint is in progress (including while its error box is open).
    bool Painting() const { return m_painting; }
};
