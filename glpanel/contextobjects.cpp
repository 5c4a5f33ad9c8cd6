#include "glpanel/contextobjects.h"

#include "glpanel/oglpanel.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWindow>

#include <utility>

namespace {

QObject* SurfaceObject(QSurface* surface)
{
    if (!surface)
        return nullptr;
    if (surface->surfaceClass() == QSurface::Window)
        return static_cast<QWindow*>(surface);
    return static_cast<QOffscreenSurface*>(surface);
}

}  // namespace

bool TContextObjects::Tie(const TPanelDC& DC, std::function<void(bool Current)> release)
{
    if (!DC.Context || !DC.Surface || !DC.Context->makeCurrent(DC.Surface))
        return false;
    return TieTo(DC.Context, DC.Surface, std::move(release));
}

bool TContextObjects::TieToCurrent(std::function<void(bool Current)> release)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return false;
    return TieTo(current, current->surface(), std::move(release));
}

bool TContextObjects::TieTo(QOpenGLContext* context, QSurface* surface, std::function<void(bool Current)> release)
{
    Release();
    m_context = context;
    m_surface = surface;
    m_surfaceObject = SurfaceObject(surface);
    m_release = std::move(release);
    // Direct, so that the release runs while the context can still be made current.
    m_ending = QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, context, [this] { Release(); },
                                Qt::DirectConnection);
    return true;
}

QOpenGLContext* TContextObjects::Context() const
{
    return m_release ? m_context.data() : nullptr;
}

void TContextObjects::Release()
{
    if (!m_release)
        return;
    const std::function<void(bool Current)> release = std::exchange(m_release, {});
    QObject::disconnect(m_ending);
    QOpenGLContext* const context = m_context.data();
    m_context.clear();
    if (!context) {
        release(false);  // the objects went with their context
        return;
    }

    QOpenGLContext* const previous = QOpenGLContext::currentContext();
    QSurface* const previousSurface = previous ? previous->surface() : nullptr;
    if (previous != context) {
        // A window on its way out can no longer be drawn to: the context is then made current
        // on a stand-in surface.
        QOffscreenSurface standIn;
        bool current = m_surfaceObject && context->makeCurrent(m_surface);
        if (!current) {
            standIn.setFormat(context->format());
            standIn.create();
            current = context->makeCurrent(&standIn);
        }
        if (!current) {
            release(false);  // nothing can reach the objects: they end with their context
            if (previous)
                previous->makeCurrent(previousSurface);
            return;
        }
        release(true);
        if (previous)
            previous->makeCurrent(previousSurface);
        else
            context->doneCurrent();
        return;
    }
    release(true);
}
