#pragma once
// The forms' windows on FLTK: each control of platform/controls.h gets its widget, placed at the
// desktop's scale, in the form's font; the widgets' events run the controls' handlers inside the
// application's guard.

#include "platform/application.h"
#include "platform/controls.h"

#include <functional>

#include <FL/Enumerations.H>

class Fl_Widget;
class Fl_Window;
struct Fl_Menu_Item;

namespace platform::fltk {

// A control's widget, which keeps the control's caption, enablement and visibility.
class TWidgetPeer : public TControlPeer {
public:
    TWidgetPeer(TControl& control, Fl_Widget* widget);
    void Update() override;
    TControl& Control;
    Fl_Widget* const Widget;
    // What else of the control the widget shows, brought up to date after the common part.
    std::function<void()> Refresh;
};

// A toolkit callback that runs `Event(control, widget)` inside the application's guard, the
// control being the one the callback carries as its data: the one way a widget's event reaches
// its control's handlers.
template <class TControl, auto Event>
void GuardedCallback(Fl_Widget* widget, void* control)
{
    TApplication::Guarded([&] { Event(*static_cast<TControl*>(control), *widget); });
}

// The widget of a control of a created form; nullptr before.
Fl_Widget* WidgetOf(const TControl& control);
Fl_Window* WindowOf(const TForm& form);
// The entry of a menu item in its bar.
Fl_Menu_Item* MenuItemOf(const TMenuItem& item);

// The control's place in its window: the edges of its place in the form, scaled, so that
// neighbours still meet at any scale.
struct TPlace {
    explicit TPlace(const TControl& control);
    int x, y, w, h;
};

// The toolkit's font and size for the face.
Fl_Font ToolkitFontOf(const TFont& font);
int ToolkitSizeOf(const TFont& font);

// Gives a new widget (made in the current group) the control's font, caption, state and
// peer, with what else of the control it shows (`refresh`); the peer is returned.
TWidgetPeer& Attach(TControl& control, Fl_Widget* widget, std::function<void()> refresh = {});

// Makes the widgets of the controls inside, in the current group.
void CreateChildren(const TWinControl& parent);

// Places the widgets of the controls inside for the parent's present size: each keeps its
// distance to the edges it is anchored to, and grows between two.
void PlaceChildren(const TWinControl& parent);

}  // namespace platform::fltk
