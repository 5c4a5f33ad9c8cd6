/*
 * Builds an FLTK window and widget tree from a form's controls and keeps the two in step.
 * TForm::CreatePeer starts the work: containers create their children while their own widget is
 * the current group, then Attach gives each widget its peer. State flows from control to widget
 * through Update and the peer's Refresh, and from widget to control through toolkit callbacks.
 * TPlace turns design units into window pixels, and PlaceChildren uses it again whenever the
 * window changes size. Creation order matters: children need an open group, and the form's peer is
 * set only after its children are made.
 */
#include "platform/fltk/forms.h"

#include "platform/application.h"
#include "platform/filedrop.h"
#include "platform/fltk/fontfaces.h"
#include "platform/fltk/formcontrols.h"
#include "platform/fltk/toolwindow.h"
#include "platform/fltk/trackbar.h"
#include "platform/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>
#include <FL/x.H>

#include <algorithm>
#include <utility>

namespace platform::fltk {

TWidgetPeer::TWidgetPeer(TControl& control, Fl_Widget* widget) : Control(control), Widget(widget) {}

void TWidgetPeer::Update()
{
    // The caption is copied only when it differs; a widget without a label counts as having an
    // empty one, so the comparison never reads a null pointer.
    if (Control.Caption() != (Widget->label() ? Widget->label() : ""))
        Widget->copy_label(Control.Caption().c_str());
    if (Control.Enabled())
        Widget->activate();
    else
        Widget->deactivate();
    // A window inside the form (the OpenGL panel) shows with the form.
    if (!Widget->as_window() && Control.Visible() != bool(Widget->visible())) {
        if (Control.Visible())
            Widget->show();
        else
            Widget->hide();
    }
    // Runs last and may be empty: widgets such as panels and buttons have nothing beyond the
    // common part.
    if (Refresh)
        Refresh();
}

TPlace::TPlace(const TControl& control)
{
    const TControl* root = &control;
    // The topmost ancestor is cast to TForm without a check, so a control must already belong to a
    // form when its place is asked for.
    while (root->Parent)
        root = root->Parent;
    const TMainMenu* menu = static_cast<const TForm*>(root)->Menu;
    const int menuHeight = menu ? menu->Bounds.Height : 0;
    TBounds b = control.FormBounds();
    // The design coordinates leave the menu bar out. With a menu 20 units high, a control at top
    // 10 lands at 30, the menu itself stays where it is, and the form grows by 20 to hold both.
    if (!control.Parent)
        b = {0, 0, control.Bounds.Width, control.Bounds.Height + menuHeight};  // the whole window
    else if (&control != menu)
        b.Top += menuHeight;  // below the menu bar
    x = Scaled(b.Left);
    y = Scaled(b.Top);
    // The far edge is scaled and the near one subtracted, rather than scaling the width itself.
    // Two controls that share an edge in the design thus share the same pixel, whatever the
    // rounding.
    w = Scaled(b.Left + b.Width) - x;
    h = Scaled(b.Top + b.Height) - y;
}

Fl_Font ToolkitFontOf(const TFont& font)
{
    // Past this test at least one of the two is filled, so Names.front() below is reached only
    // when there is a name.
    if (font.Names.empty() && font.Fallback.empty())
        return FL_HELVETICA;
    return ToolkitFont(InstalledFamily(font.Names, font.Fallback.empty() ? font.Names.front() : font.Fallback),
                       font.Bold);
}

int ToolkitSizeOf(const TFont& font)
{
    // Without a height of its own: the toolkit's usual size at 96 dots per inch.
    return Scaled(font.Height > 0 ? font.Height : 14);
}

TWidgetPeer& Attach(TControl& control, Fl_Widget* widget, std::function<void()> refresh)
{
    // The font is set before the peer exists. The peer gets its Refresh before Update runs, so the
    // widget shows the control's full state as soon as it is attached.
    widget->labelfont(ToolkitFontOf(control.Font()));
    widget->labelsize(ToolkitSizeOf(control.Font()));
    if (!control.TabStop)
        widget->clear_visible_focus();
    auto peer = std::make_unique<TWidgetPeer>(control, widget);
    peer->Refresh = std::move(refresh);
    // The reference is taken before the pointer moves into the control, which owns the peer from
    // then on.
    TWidgetPeer& made = *peer;
    control.SetPeer(std::move(peer));
    made.Update();
    return made;
}

void CreateChildren(const TWinControl& parent)
{
    // The new widgets join whichever FLTK group is open, so the caller must have constructed its
    // group and not yet called end(). A nested container closes its own group, which makes the
    // outer one current again.
    for (const auto& control : parent.Controls())
        control->CreatePeer();
}

namespace {

// One side of a control's place: where it starts and how long it is, for a parent that is
// `grown` pixels longer than designed.
void Stretch(int& start, int& length, int grown, bool nearEdge, bool farEdge)
{
    // For a start of 10, a length of 80 and a parent grown by 50: anchored to both edges the
    // length becomes 130, to the far edge alone the start becomes 60, and otherwise nothing
    // changes. A shrinking parent can take the length down to 0, not below.
    if (nearEdge && farEdge)
        length = std::max(0, length + grown);
    else if (farEdge)
        start += grown;
}

}  // namespace

void PlaceChildren(const TWinControl& parent)
{
    Fl_Widget* box = WidgetOf(parent);
    // Places are worked out from the design each time, not from the widgets' present places, so
    // rounding and clamping do not add up over repeated resizes.
    const TPlace designed(parent);
    // The window's own place is its client area: the widgets' places are the window's.
    const int parentX = box->as_window() ? 0 : box->x(), parentY = box->as_window() ? 0 : box->y();
    const int designedX = box->as_window() ? 0 : designed.x, designedY = box->as_window() ? 0 : designed.y;
    for (const auto& control : parent.Controls()) {
        Fl_Widget* widget = WidgetOf(*control);
        // A control without a widget yet is passed over, together with what is inside it.
        if (!widget)
            continue;
        const TPlace place(*control);
        int x = place.x - designedX, y = place.y - designedY, w = place.w, h = place.h;
        const TAnchors a = control->Anchors;
        // The growth is the difference between the parent's present size and its designed size,
        // both in scaled pixels.
        Stretch(x, w, box->w() - designed.w, a & akLeft, a & akRight);
        Stretch(y, h, box->h() - designed.h, a & akTop, a & akBottom);
        // The parent's widget is resized before its children are placed, since the recursive call
        // reads the new size from it. Coordinates are relative to the window, hence the added
        // parentX and parentY.
        widget->resize(parentX + x, parentY + y, w, h);
        if (const auto* inner = dynamic_cast<const TWinControl*>(control.get()))
            PlaceChildren(*inner);
    }
}

namespace {

// The form's window: shown where the form asks, with the border it asks for.
class TFormWindow : public Fl_Double_Window {
public:
    TFormWindow(TForm& form, const TPlace& place)
        : Fl_Double_Window(place.w, place.h), m_form(form)
    {
        // A form to be centred gets no position here; show() works it out at the first showing.
        if (form.Position != TPosition::ScreenCenter)
            position(Scaled(form.Bounds.Left), Scaled(form.Bounds.Top));
    }

    void resize(int X, int Y, int W, int H) override
    {
        int width = W, height = H;
        if (m_form.NoLargerThanScreen) {
            int sx = 0, sy = 0, sw = 0, sh = 0;
            // The screen is the one the requested rectangle lies on, so the limit follows the
            // window to another monitor.
            Fl::screen_xywh(sx, sy, sw, sh, X, Y, W, H);
            width = std::min(W, sw);
            height = std::min(H, sh);
        }
        Fl_Double_Window::resize(X, Y, width, height);
        // The peer is missing while the form is still being built; a resize then leaves the
        // children alone, and CreatePeer places them later where needed.
        if (m_form.Peer())
            PlaceChildren(m_form);
        // Made larger from outside (a tool, a window manager that ignores the maximum): the
        // window itself goes back to the size it draws, so that all of it is on the screen.
        if (shown() && (width < W || height < H))
            XResizeWindow(fl_display, fl_xid(this), unsigned(width), unsigned(height));
    }

    int handle(int event) override
    {
        // Drops are taken before the base class sees the event, so child widgets do not get them.
        // Returning 1 for the enter and drag events is what tells FLTK that the window accepts the
        // drop.
        if (m_form.OnDropFiles) {
            switch (event) {
            case FL_DND_ENTER:
            case FL_DND_DRAG:
            case FL_DND_RELEASE:
                // A drop anywhere on the window is the window's, the fields and the panels
                // included: the names it brings come to the window (FL_PASTE).
                Fl::belowmouse(this);
                return 1;
            case FL_DND_LEAVE:
                return 1;
            case FL_PASTE: {
                const std::vector<std::string> files = DroppedFiles(Fl::event_text() ? Fl::event_text() : "");
                TApplication::Guarded([&] { m_form.OnDropFiles(&m_form, files); });
                return 1;
            }
            default:
                break;
            }
        }
        // The children and the window get the event first; the form's wheel handler runs only if
        // none of them used it.
        const int handled = Fl_Double_Window::handle(event);
        if (event == FL_MOUSEWHEEL && !handled && Fl::event_dy() != 0 && m_form.OnMouseWheel) {
            // Left unhandled, as the window leaves it; the place is the client area's.
            const Fl_Widget* menu = m_form.Menu ? WidgetOf(*m_form.Menu) : nullptr;
            TApplication::Guarded([&] {
                // One step down gives dy 1 and so -120, one step up gives 120. The y passed on is
                // measured below the menu: at 50 with a menu 20 pixels high it is 30.
                m_form.OnMouseWheel(&m_form, 0, -120 * Fl::event_dy(), Fl::event_x(),
                                    Fl::event_y() - (menu ? menu->h() : 0));
            });
        }
        return handled;
    }

    void hide() override
    {
        // Runs while the window is still on the screen, for a close by the user as well as for the
        // peer's Hide. Deleting the window does not come through here, because this override is
        // gone by the time the base destructors run.
        if (m_form.OnClose)
            TApplication::Guarded([this] { m_form.OnClose(&m_form); });
        Fl_Double_Window::hide();
    }

    void show() override
    {
        if (!m_shownBefore && m_form.Position == TPosition::DesignedWithinWorkArea) {
            int ax = 0, ay = 0, aw = 0, ah = 0;
            Fl::screen_work_area(ax, ay, aw, ah, x(), y());
            // Limiting the size first keeps the upper bound of each clamp from falling below the
            // lower one, which std::clamp requires. In a work area from 0 to 1000, a window 400
            // wide at x 700 moves to 600.
            const int width = std::min(w(), aw), height = std::min(h(), ah);
            resize(std::clamp(x(), ax, ax + aw - width), std::clamp(y(), ay, ay + ah - height), width, height);
        }
        if (!m_shownBefore && m_form.Position == TPosition::ScreenCenter) {
            // These locals hide the window's own x(), y(), w() and h(), hence the `this->` below.
            // A window 400 wide in a work area 1000 wide starts 300 from its left edge.
            int x, y, w, h;
            Fl::screen_work_area(x, y, w, h);
            position(x + (w - this->w()) / 2, y + (h - this->h()) / 2);
        }
        // Placement happens at the first showing only, so a window hidden and shown again stays
        // where the user moved it.
        m_shownBefore = true;
        Fl_Double_Window::show();
        // Called after show(), when the X window exists.
        if (m_form.BorderStyle == TBorderStyle::ToolWindow)
            MakeToolWindow(this);
    }

private:
    TForm& m_form;
    bool m_shownBefore = false;
};

// The form's peer owns its window, and with it every widget of the form.
class TFormWindowPeer : public TFormPeer {
public:
    TFormWindowPeer(TForm& form, Fl_Window* window) : m_form(form), m_window(window) {}
    ~TFormWindowPeer() override { delete m_window; }
    void Update() override { m_window->copy_label(m_form.Caption().c_str()); }
    void Show() override { m_window->show(); }
    void Hide() override { m_window->hide(); }
    bool Showing() const override { return m_window->shown() && m_window->visible(); }
    Fl_Window* Window() const { return m_window; }

private:
    TForm& m_form;
    Fl_Window* m_window;
};

}  // namespace

Fl_Widget* WidgetOf(const TControl& control)
{
    // A form's peer is of another class than a control's, so both are tried. A control without a
    // peer fails both casts and gives nullptr.
    if (const auto* form = dynamic_cast<const TFormWindowPeer*>(control.Peer()))
        return form->Window();
    const auto* peer = dynamic_cast<const TWidgetPeer*>(control.Peer());
    return peer ? peer->Widget : nullptr;
}

Fl_Window* WindowOf(const TForm& form)
{
    Fl_Widget* widget = WidgetOf(form);
    return widget ? widget->as_window() : nullptr;
}

Fl_Menu_Item* MenuItemOf(const TMenuItem& item)
{
    auto* bar = dynamic_cast<Fl_Menu_Bar*>(WidgetOf(item.Menu()));
    // Entries are matched by the item pointer stored as their user data. The result points into
    // the bar's own array, which FLTK may move when entries are added, so it should not be kept.
    for (int i = 0; bar && i < bar->size(); ++i)
        if (bar->menu()[i].user_data() == &item)
            return const_cast<Fl_Menu_Item*>(&bar->menu()[i]);
    return nullptr;
}

}  // namespace platform::fltk

namespace platform {

using namespace platform::fltk;

void TForm::CreatePeer()
{
    const TPlace place(*this);
    // The constructor makes the window the current group, so the children created below become its
    // widgets until end().
    auto* window = new TFormWindow(*this, place);
    window->labelfont(ToolkitFontOf(Font()));
    window->labelsize(ToolkitSizeOf(Font()));
    CreateChildren(*this);
    window->end();
    KeepOpenOnEscape(window);
    SetPeer(std::make_unique<TFormWindowPeer>(*this, window));
    Peer()->Update();
    if (BorderStyle == TBorderStyle::Sizeable) {
        // The widgets are placed by their anchors; the user may resize down to the minimum.
        window->resizable(nullptr);
        const int minW = Scaled(MinWidth), minH = (Menu ? TPlace(*Menu).h : 0) + Scaled(MinHeight);
        int maxW = 0, maxH = 0;
        // A maximum of 0 means no limit to FLTK. With a limit, it is never set below the minimum,
        // even on a screen smaller than that.
        if (NoLargerThanScreen) {
            int sx = 0, sy = 0, sw = 0, sh = 0;
            Fl::screen_xywh(sx, sy, sw, sh, window->x(), window->y(), window->w(), window->h());
            maxW = std::max(sw, minW);
            maxH = std::max(sh, minH);
        }
        window->size_range(minW, minH, maxW, maxH);
        // The size stays as it is, but now that the peer is set, the call applies the screen limit
        // and places the children by their anchors.
        window->resize(window->x(), window->y(), window->w(), window->h());
    }
}

void TLabel::CreatePeer()
{
    const TPlace place(*this);
    Fl_Widget* label = nullptr;
    // Fl_Box centres the caption vertically in the label's height, which TLabelWidget does not do.
    if (Layout == TLayout::Center) {
        label = new Fl_Box(place.x, place.y, place.w, place.h);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    } else {
        label = new TLabelWidget(place.x, place.y, place.w, place.h);
    }
    Attach(*this, label);
}

void TTrackBar::CreatePeer()
{
    const TPlace place(*this);
    auto* bar = new TTrackBarWidget(place.x, place.y, place.w, place.h);
    bar->Frequency = Frequency;
    bar->PageSize = PageSize;
    bar->SetRange(Min(), Max());
    bar->SetPosition(Position());
    // What the user does reaches the control, which runs OnChange.
    bar->OnChange = [this, bar] { SetPosition(bar->Position()); };
    Attach(*this, bar, [this, bar] {
        bar->bounds(Min(), Max());
        bar->value(Position());
    });
}

void TMainMenu::CreatePeer()
{
    const TPlace place(*this);
    auto* bar = new Fl_Menu_Bar(place.x, place.y, place.w, place.h);
    bar->box(FL_FLAT_BOX);
    bar->textfont(ToolkitFontOf(Font()));
    bar->textsize(ToolkitSizeOf(Font()));
    // Each entry carries its item, for the choice and for the state shown.
    const std::function<void(const std::vector<std::unique_ptr<TMenuItem>>&, const std::string&)> add =
        [&](const std::vector<std::unique_ptr<TMenuItem>>& items, const std::string& within) {
            for (const auto& item : items) {
                // FLTK reads the slashes as menu levels: the item Open inside File is added as
                // File/Open.
                const std::string path = within + item->Caption;
                if (item->Items().empty()) {
                    const TShortCut& key = item->ShortCut;
                    bar->add(path.c_str(), key.Key ? (key.Ctrl ? FL_CTRL : 0) + key.Key : 0,
                             GuardedCallback<TMenuItem, [](TMenuItem& chosen, Fl_Widget&) { chosen.Click(); }>,
                             item.get());
                } else {
                    // A submenu's heading has no callback but carries its item too, so it can be
                    // enabled and disabled like the others.
                    bar->add(path.c_str(), 0, nullptr, item.get(), FL_SUBMENU);
                    add(item->Items(), path + "/");
                }
            }
        };
    add(Items(), "");
    Attach(*this, bar, [bar] {
        for (int i = 0; i < bar->size(); ++i) {
            auto* entry = const_cast<Fl_Menu_Item*>(&bar->menu()[i]);
            // The array also holds entries that only end a submenu; they carry no item and are
            // skipped.
            if (const auto* item = static_cast<const TMenuItem*>(entry->user_data())) {
                if (item->Enabled())
                    entry->activate();
                else
                    entry->deactivate();
            }
        }
        bar->redraw();
    });
}

void TPanel::CreatePeer()
{
    const TPlace place(*this);
    auto* group = new Fl_Group(place.x, place.y, place.w, place.h);
    group->box(FL_THIN_UP_BOX);
    // The children are made before end(), and the panel gets its own peer after them.
    CreateChildren(*this);
    group->end();
    Attach(*this, group);
}

void TButton::CreatePeer()
{
    const TPlace place(*this);
    auto* button = new TButtonWidget(place.x, place.y, place.w, place.h);
    button->callback(GuardedCallback<TButton, [](TButton& control, Fl_Widget&) { control.Click(); }>, this);
    Attach(*this, button);
}

void TEdit::CreatePeer()
{
    const TPlace place(*this);
    auto* edit = new Fl_Input(place.x, place.y, place.w, place.h);
    edit->textfont(ToolkitFontOf(Font()));
    edit->textsize(ToolkitSizeOf(Font()));
    // Each key the user types reaches the control at once.
    edit->when(FL_WHEN_CHANGED);
    edit->callback([](Fl_Widget* widget, void* control) {
        static_cast<TEdit*>(control)->Typed(static_cast<Fl_Input*>(widget)->value());
    }, this);
    Attach(*this, edit, [this, edit] {
        // Shown from its start: the toolkit would put the cursor, and so the view, at its end,
        // and a narrow field would read "3,04348" for "73,04348".
        if (Text() != edit->value()) {
            // Reached only when the texts differ, so an update that brings the same text leaves
            // the user's cursor where it is.
            edit->value(Text().c_str());
            edit->position(0);
        }
    });
}

void TComboBox::CreatePeer()
{
    const TPlace place(*this);
    auto* combo = new Fl_Choice(place.x, place.y, place.w, place.h);
    combo->textfont(ToolkitFontOf(Font()));
    combo->textsize(ToolkitSizeOf(Font()));
    // The list is filled once, at creation; the refresh below brings over only the chosen index.
    for (const std::string& item : Items)
        combo->add(item.c_str());
    combo->callback(GuardedCallback<TComboBox, [](TComboBox& control, Fl_Widget& widget) {
                        control.Chosen(static_cast<Fl_Choice&>(widget).value());
                    }>, this);
    Attach(*this, combo, [this, combo] { combo->value(ItemIndex()); });
}

void TGroupBox::CreatePeer()
{
    const TPlace place(*this);
    auto* group = new TGroupBoxWidget(place.x, place.y, place.w, place.h);
    CreateChildren(*this);
    group->end();
    Attach(*this, group);
}

void TPageControl::CreatePeer()
{
    const TPlace place(*this);
    auto* tabs = new Fl_Tabs(place.x, place.y, place.w, place.h);
    CreateChildren(*this);
    tabs->end();
    tabs->callback(GuardedCallback<TPageControl, [](TPageControl& pages, Fl_Widget& widget) {
                       // FLTK reports the chosen tab as a widget, so the page is found by
                       // comparing widgets. The cast relies on the children being TTabSheet
                       // objects.
                       for (const auto& page : pages.Controls())
                           if (WidgetOf(*page) == static_cast<Fl_Tabs&>(widget).value())
                               pages.PageChosen(static_cast<TTabSheet*>(page.get()));
                   }>, this);
    Attach(*this, tabs, [this, tabs] {
        // The sheets already have their widgets when Attach first runs this, so the active page
        // can be selected at once.
        if (ActivePage() && WidgetOf(*ActivePage()))
            tabs->value(WidgetOf(*ActivePage()));
    });
}

void TTabSheet::CreatePeer()
{
    const TPlace place(*this);
    auto* sheet = new Fl_Group(place.x, place.y, place.w, place.h);
    sheet->box(FL_FLAT_BOX);
    CreateChildren(*this);
    // Closing the sheet's group makes the tabs widget current again, so the next sheet becomes its
    // sibling and not its child.
    sheet->end();
    Attach(*this, sheet);
}

}  // namespace platform
