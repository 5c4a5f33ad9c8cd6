/*
 * Keeps controls at their designed distance from the parent's edges, and caps a window's size at
 * the virtual desktop. Anchor creates a filter object that recomputes the control's geometry on
 * each resize of the parent. The control owns that object, so both end together.
 */
#include "platform/anchors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {
namespace {

class Anchoring : public QObject {
public:
    Anchoring(QWidget* control, Qt::Edges edges, QSize designedParent)
        : QObject(control), control(control), edges(edges), designed(control->geometry())
    {
        // QRect::right() is the last column inside, hence the 1: left 10, width 100 in a parent
        // 200 wide give 200 - 109 - 1 = 90. At 300, rightX is 210: the control stretches to 200 or
        // moves to 110.
        right = designedParent.width() - designed.right() - 1;
        bottom = designedParent.height() - designed.bottom() - 1;
        control->parentWidget()->installEventFilter(this);
        Place();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Place();
        return false;
    }

private:
    void Place()
    {
        const QSize parent = control->parentWidget()->size();
        // Starting from the designed rectangle, not the current one, lets a control squeezed to
        // zero width recover.
        QRect r = designed;
        if (edges & Qt::RightEdge) {
            const int rightX = parent.width() - right;  // one past the right edge
            if (edges & Qt::LeftEdge)
                r.setWidth(qMax(0, rightX - r.left()));
            else
                r.moveLeft(rightX - r.width());
        }
        if (edges & Qt::BottomEdge) {
            const int bottomY = parent.height() - bottom;
            if (edges & Qt::TopEdge)
                r.setHeight(qMax(0, bottomY - r.top()));
            else
                r.moveTop(bottomY - r.height());
        }
        control->setGeometry(r);
    }

    QWidget* control;
    Qt::Edges edges;
    QRect designed;
    int right = 0, bottom = 0;
};

}  // namespace

void Anchor(QWidget* control, Qt::Edges edges, QSize designedParent)
{
    new Anchoring(control, edges, designedParent);
}

void LimitToScreen(QWidget* window)
{
    const auto limit = [window] {
        if (const QScreen* screen = window->screen())
            window->setMaximumSize(screen->virtualSize());
    };
    limit();
    // With the window as context, the connections end with it.
    for (QScreen* screen : QGuiApplication::screens())
        QObject::connect(screen, &QScreen::virtualGeometryChanged, window, limit);
}

}  // namespace platform
