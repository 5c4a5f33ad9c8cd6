#include "platform/fltk/forms.h"

#include "platform/application.h"
#include "platform/fltk/formcontrols.h"
#include "platform/fltk/toolwindow.h"
#include "platform/fontfaces.h"
#include "platform/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

namespace platform::fltk {

TWidgetPeer::TWidgetPeer(TControl& control, Fl_Widget* widget) : Control(control), Widget(widget) {}

void TWidgetPeer::Update()
{
    Widget->copy_label(Control.Caption().c_str());
    if (Control.Enabled())
        Widget->activate();
    else
        Widget->deactivate();
    if (Control.Visible())
        Widget->show();
    else
        Widget->hide();
}

TPlace::TPlace(const TControl& control)
{
    const TBounds b = control.Parent ? control.FormBounds() : TBounds{0, 0, control.Bounds.Width, control.Bounds.Height};
    x = Scaled(b.Left);
    y = Scaled(b.Top);
    w = Scaled(b.Left + b.Width) - x;
    h = Scaled(b.Top + b.Height) - y;
}

Fl_Font ToolkitFontOf(const TFont& font)
{
    if (font.Names.empty() && font.Fallback.empty())
        return FL_HELVETICA;
    return ToolkitFont(InstalledFamily(font.Names, font.Fallback.empty() ? font.Names.front() : font.Fallback),
                       font.Bold);
}

int ToolkitSizeOf(const TFont& font)
{
    return Scaled(font.Height > 0 ? font.Height : 14);
}

void Attach(TControl& control, Fl_Widget* widget)
{
    widget->labelfont(ToolkitFontOf(control.Font()));
    widget->labelsize(ToolkitSizeOf(control.Font()));
    if (!control.TabStop)
        widget->clear_visible_focus();
    control.SetPeer(std::make_unique<TWidgetPeer>(control, widget));
    control.Peer()->Update();
}

void CreateChildren(const TWinControl& parent)
{
    for (const auto& control : parent.Controls())
        control->CreatePeer();
}

namespace {

// The form's window: shown where the form asks, with the border it asks for.
class TFormWindow : public Fl_Double_Window {
public:
    TFormWindow(TForm& form, const TPlace& place)
        : Fl_Double_Window(place.w, place.h), m_form(form)
    {
        if (form.Position == TPosition::Designed)
            position(Scaled(form.Bounds.Left), Scaled(form.Bounds.Top));
    }

    void show() override
    {
        if (!m_shownBefore && m_form.Position == TPosition::ScreenCenter) {
            int x, y, w, h;
            Fl::screen_work_area(x, y, w, h);
            position(x + (w - this->w()) / 2, y + (h - this->h()) / 2);
        }
        m_shownBefore = true;
        Fl_Double_Window::show();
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

}  // namespace platform::fltk

namespace platform {

using namespace platform::fltk;

void TForm::CreatePeer()
{
    auto* window = new TFormWindow(*this, TPlace(*this));
    window->labelfont(ToolkitFontOf(Font()));
    window->labelsize(ToolkitSizeOf(Font()));
    CreateChildren(*this);
    window->end();
    KeepOpenOnEscape(window);
    SetPeer(std::make_unique<TFormWindowPeer>(*this, window));
    Peer()->Update();
}

void TPanel::CreatePeer()
{
    const TPlace place(*this);
    auto* group = new Fl_Group(place.x, place.y, place.w, place.h);
    group->box(FL_THIN_UP_BOX);
    CreateChildren(*this);
    group->end();
    Attach(*this, group);
}

void TButton::CreatePeer()
{
    const TPlace place(*this);
    auto* button = new TButtonWidget(place.x, place.y, place.w, place.h);
    button->callback([](Fl_Widget*, void* control) {
        TApplication::Guarded([&] { static_cast<TButton*>(control)->Click(); });
    }, this);
    Attach(*this, button);
}

}  // namespace platform
