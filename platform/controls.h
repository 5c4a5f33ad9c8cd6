#pragma once
// The forms' controls: each window is described once as a form holding its controls, with the
// form's names, kinds, parents, places and sizes at 96 dots per inch, captions, fonts, tab order,
// settings and the handler each event runs. The controls keep their state here; a back end
// (platform/fltk/) gives each control its real widget when the form is created in a running
// application, shows what the program sets, and runs the handlers for the user's input. Without
// an application the form and its handlers work on the controls alone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What sends an event to a handler; a Tag tells controls that share one handler apart.
class TObject {
public:
    virtual ~TObject() = default;
    int Tag = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A face: the first installed family of Names, else Fallback; the character height in pixels at
// 96 dots per inch.
struct TFont {
    std::vector<std::string> Names;
    std::string Fallback;
    int Height = 0;
    bool Bold = false;
};

// A place in the parent, in the form's pixels at 96 dots per inch.
struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The edges of its parent a control keeps its distance to when the parent is resized: with
// both of a pair it grows with the parent, with neither it keeps its place.
using TAnchors = unsigned;
inline constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

// The back end's side of a control: its widget, brought up to date with the control.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void Update() = 0;
};

class TWinControl;

class TControl : public TObject {
public:
    TControl(TWinControl* Parent, std::string Name, TBounds Bounds, std::string Caption = {});
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const std::string Name;
    TWinControl* const Parent;
    const TBounds Bounds;
    // Whether Tab reaches the control; the order of creation is the tab order.
    bool TabStop = true;
    TAnchors Anchors = akLeft | akTop;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // The font the control draws with: its own, else its parent's.
    const TFont& Font() const;
    void SetFont(TFont font) { m_font = std::make_unique<TFont>(std::move(font)); }

    // The place in the form: Bounds moved by those of the parents (the form's own not counted).
    TBounds FormBounds() const;

    // The back end's widget, once the form has been created in a running application.
    TControlPeer* Peer() const { return m_peer.get(); }
    void SetPeer(std::unique_ptr<TControlPeer> peer) { m_peer = std::move(peer); }
    // Makes the widget (implemented by the back end).
    virtual void CreatePeer() = 0;

protected:
    void Changed();

private:
    std::string m_caption;
    bool m_enabled = true;
    bool m_visible = true;
    std::unique_ptr<TFont> m_font;
    std::unique_ptr<TControlPeer> m_peer;
};

// A control that holds others; it owns them, in the order they were made.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    // Makes a control of kind T in this one, the arguments after the parent going to T.
    template <class T, class... Args>
    T* Add(Args&&... args)
    {
        auto control = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* made = control.get();
        m_controls.push_back(std::move(control));
        return made;
    }
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return m_controls; }

private:
    std::vector<std::unique_ptr<TControl>> m_controls;
};

// A push button (also the form's buttons that could carry a picture): OnClick runs when it is
// clicked, or pressed with Space or Enter while it has the focus.
class TButton : public TControl {
public:
    using TControl::TControl;
    TNotifyEvent OnClick;
    // Runs OnClick, as a click does.
    void Click();
    void CreatePeer() override;
};

// A raised panel that holds controls.
class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    void CreatePeer() override;
};

// The page view: local pages below its home folder (platform/fltk/htmlview.h has the whole
// story). Without a back end it only keeps what it was asked to show.
class TWebBrowser : public TControl {
public:
    // The view's answers, from the back end's view.
    class TView {
    public:
        virtual ~TView() = default;
        virtual void SetHomeFolder(const std::string& folder) = 0;
        virtual void Navigate(const std::string& path) = 0;
        virtual const std::string& PageFile() const = 0;
        virtual const std::string& Title() const = 0;
        virtual bool ShowsUnreadablePage() const = 0;
        virtual int PagesShown() const = 0;
    };

    using TControl::TControl;
    void SetHomeFolder(const std::string& folder);
    // Shows the file (a full path); platform::Exception when the view may not read it.
    void Navigate(const std::string& path);
    const std::string& PageFile() const;
    const std::string& Title() const;
    bool ShowsUnreadablePage() const;
    int PagesShown() const;

    void SetView(TView* view) { m_view = view; }
    void CreatePeer() override;

private:
    TView* m_view = nullptr;
    std::string m_page, m_title;
    int m_pagesShown = 0;
};

// A one-line text field. The text shows from its start.
class TEdit : public TControl {
public:
    using TControl::TControl;
    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    // What the user typed (from the back end).
    void Typed(std::string text) { m_text = std::move(text); }
    void CreatePeer() override;

private:
    std::string m_text;
};

// A list to choose one item from; OnChange runs when the user chooses another.
class TComboBox : public TControl {
public:
    using TControl::TControl;
    std::vector<std::string> Items;
    int ItemIndex() const { return m_index; }
    void SetItemIndex(int index);
    TNotifyEvent OnChange;
    // The user chose the item (from the back end).
    void Chosen(int index);
    void CreatePeer() override;

private:
    int m_index = -1;
};

// A frame around controls with its caption on the frame's top line.
class TGroupBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    void CreatePeer() override;
};

class TTabSheet;

// Pages on top of one another, one in front, chosen by their tabs; OnChange runs when the user
// brings another to the front.
class TPageControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    TTabSheet* ActivePage() const { return m_active; }
    void SetActivePage(TTabSheet* page);
    TNotifyEvent OnChange;
    // The user brought the page to the front (from the back end).
    void PageChosen(TTabSheet* page);
    void CreatePeer() override;

private:
    TTabSheet* m_active = nullptr;
};

// A page of a page control: its caption is the tab's. Its Bounds are its client area in the
// page control, inside the border and below the tabs.
class TTabSheet : public TWinControl {
public:
    using TWinControl::TWinControl;
    void CreatePeer() override;
};

// A text on the form, drawn from its left edge: at its top, or centred in its height.
class TLabel : public TControl {
public:
    enum class TLayout { Top, Center };
    using TControl::TControl;
    TLayout Layout = TLayout::Top;
    void CreatePeer() override;
};

// A vertical slider of whole numbers, its minimum at the top, with a tick every Frequency units;
// the keys move it by one (arrows) and by PageSize (Page Up, Page Down).
class TTrackBar : public TControl {
public:
    using TControl::TControl;
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void SetRange(int min, int max);
    // The position; setting it (by the program or the user) keeps it within Min and Max and
    // runs OnChange when it changed.
    int Position() const { return m_position; }
    void SetPosition(int position);
    TNotifyEvent OnChange;
    int Frequency = 10;
    int PageSize = 2;
    void CreatePeer() override;

private:
    int m_min = 0, m_max = 10, m_position = 0;
};

// A key that chooses a menu item wherever the focus is: a letter, with Ctrl or without.
struct TShortCut {
    char Key = 0;  // 0: none
    bool Ctrl = false;
};

// An item of the main menu: a command, or a submenu of items. "&" marks the access key.
class TMenuItem : public TObject {
public:
    TMenuItem(TControl* Menu, std::string Name, std::string Caption, TShortCut ShortCut = {});
    const std::string Name;
    const std::string Caption;
    const TShortCut ShortCut;
    TNotifyEvent OnClick;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Runs OnClick, as choosing the item does.
    void Click();

    TMenuItem* Add(std::string Name, std::string Caption, TShortCut ShortCut = {});
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return m_items; }
    // The menu bar the item is in.
    const TControl& Menu() const { return *m_menu; }

private:
    TControl* m_menu;
    bool m_enabled = true;
    std::vector<std::unique_ptr<TMenuItem>> m_items;
};

// The form's menu bar along the top of the window, above its client area.
class TMainMenu : public TControl {
public:
    using TControl::TControl;
    TMenuItem* Add(std::string Name, std::string Caption, TShortCut ShortCut = {});
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return m_items; }
    // An item changed: the bar shows it.
    void ItemChanged() { Changed(); }
    void CreatePeer() override;

private:
    std::vector<std::unique_ptr<TMenuItem>> m_items;
};

// The mouse over a control: the button, the keys held (as the OpenGL panel gives them), and
// the place in the control's client area; WheelDelta is 120 for each notch turned away from the
// user, -120 towards.
using TMouseWheelEvent = std::function<void(TObject* Sender, unsigned Shift, int WheelDelta, int X, int Y)>;

// Where a window first shows: at its Bounds, at its Bounds moved and cut into the desktop's
// work area, or centred on the screen.
enum class TPosition { Designed, DesignedWithinWorkArea, ScreenCenter };
enum class TBorderStyle { Sizeable, ToolWindow };

// The back end's side of a form: its window.
class TFormPeer : public TControlPeer {
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Showing() const = 0;
};

// A program's main window. Bounds give its place and its client size. Escape does not close it.
class TForm : public TWinControl {
public:
    TForm(std::string Name, TBounds Bounds, std::string Caption);
    ~TForm() override;

    TPosition Position = TPosition::Designed;
    TBorderStyle BorderStyle = TBorderStyle::Sizeable;
    // The smallest client size the user may resize the window to, at 96 dots per inch; and
    // whether it grows no larger than the screen, so that its frames cost a screenful at most.
    int MinWidth = 0, MinHeight = 0;
    bool NoLargerThanScreen = false;
    // The menu bar (one of the controls), whose height lies above the client area.
    TMainMenu* Menu = nullptr;

    TNotifyEvent OnCreate;
    // The window is closed, however it comes (its close button, the window manager, a tool).
    TNotifyEvent OnClose;
    // A wheel turned over the window where no control took it.
    TMouseWheelEvent OnMouseWheel;
    // Something dropped anywhere on the window, with the files it brings (none for a drop that
    // is not one of files).
    std::function<void(TObject* Sender, const std::vector<std::string>& Files)> OnDropFiles;

    // Creates the window from the description, in a running application, then runs OnCreate:
    // the form's constructor calls it once its controls are made.
    void Create();

    void Show();
    void Hide();
    // Whether the window is on the screen; never without a back end.
    bool Showing() const;

    void CreatePeer() override;

private:
    TFormPeer* FormPeer() const { return static_cast<TFormPeer*>(Peer()); }
};

}  // namespace platform
