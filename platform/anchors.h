#pragma once
// Anchors: a control placed at fixed coordinates keeps its distance to the anchored edges of its
// parent when the parent is resized (anchored left and right, it stretches; anchored right
// only, it moves).

#include <QSize>
#include <Qt>

class QWidget;

namespace platform {

// Anchors `control` to `edges` of its parent. The distances are taken from the control's
// geometry within a parent of the designed size `designedParent`, so they hold before the
// parent has its first real size.
void Anchor(QWidget* control, Qt::Edges edges, QSize designedParent);

// The window grows no larger than the desktop: what lies beyond it could not be seen, and every
// buffer of the window's pictures would grow with it.
void LimitToScreen(QWidget* window);

}  // namespace platform
