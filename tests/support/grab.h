#pragma once
// What is on the screen: pixels of a widget or of a window (an OpenGL panel's window too), read
// back from the display as the user sees them, not re-rendered.
//
//   const QImage image = GrabScreen(panel);            // the whole widget
//   const QColor c = ScreenPixel(panel, QPoint(6, 6));

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;
class QWindow;

namespace testsupport {

// The part `area` (in the widget's or window's coordinates; empty: all of it), as RGB32.
QImage GrabScreen(const QWidget* widget, QRect area = {});
QImage GrabScreen(const QWindow* window, QRect area = {});

QColor ScreenPixel(const QWidget* widget, QPoint at);
QColor ScreenPixel(const QWindow* window, QPoint at);

}  // namespace testsupport
