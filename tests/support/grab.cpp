/*
 * Turns an area of a widget or window into global coordinates and copies those pixels from the
 * screen; a single pixel is read as an area of 1 by 1.
 */
#include "grab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace testsupport {
namespace {

// The desktop's pixels at a rectangle in global coordinates.
QImage GrabGlobal(QScreen* screen, QRect global)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen, so whatever covers the widget is in the picture too.
    // The fixed format lets images be compared whatever the display's depth.
    return screen->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage GrabScreen(const QWidget* widget, QRect area)
{
    if (area.isEmpty())
        area = widget->rect();
    return GrabGlobal(widget->screen(), QRect(widget->mapToGlobal(area.topLeft()), area.size()));
}

QImage GrabScreen(const QWindow* window, QRect area)
{
    if (area.isEmpty())
        area = QRect(QPoint(0, 0), window->size());
    return GrabGlobal(window->screen(), QRect(window->mapToGlobal(area.topLeft()), area.size()));
}

QColor ScreenPixel(const QWidget* widget, QPoint at)
{
    return GrabScreen(widget, QRect(at, QSize(1, 1))).pixelColor(0, 0);
}

QColor ScreenPixel(const QWindow* window, QPoint at)
{
    return GrabScreen(window, QRect(at, QSize(1, 1))).pixelColor(0, 0);
}

}  // namespace testsupport
