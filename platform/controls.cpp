/*
 * Keeps the state of the forms' controls and passes changes both ways between the program and the
 * widgets. A setter stores the new value first and then calls Changed, which has the peer, if
 * there is one, read it back from the control. Chosen and PageChosen carry the user's input the
 * other way: they store the value and run the handler without updating the peer. Without peers or
 * a view the same calls work on the stored state alone.
 */
#include "platform/controls.h"

#include "platform/application.h"

namespace platform {

TControl::TControl(TWinControl* Parent, std::string Name, TBounds Bounds, std::string Caption)
    : Name(std::move(Name)), Parent(Parent), Bounds(Bounds), m_caption(std::move(Caption))
{
}

void TControl::Changed()
{
    if (m_peer)
        m_peer->Update();
}

void TControl::SetCaption(std::string caption)
{
    m_caption = std::move(caption);
    Changed();
}

void TControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Changed();
}

void TControl::SetVisible(bool visible)
{
    m_visible = visible;
    Changed();
}

const TFont& TControl::Font() const
{
    // Static because a reference is returned; it serves when no control up to the form has a font.
    static const TFont none;
    if (m_font)
        return *m_font;
    return Parent ? Parent->Font() : none;
}

TBounds TControl::FormBounds() const
{
    TBounds place = Bounds;
    // The loop stops before the form, whose Bounds are a place on the screen. A button at 10,20 in
    // a panel at 5,30 on the form gives 15,50.
    for (const TControl* parent = Parent; parent && parent->Parent; parent = parent->Parent) {
        place.Left += parent->Bounds.Left;
        place.Top += parent->Bounds.Top;
    }
    return place;
}

// Children are destroyed before the base class releases this control's own peer; TForm drops its
// peer earlier.
TWinControl::~TWinControl() = default;

void TButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TEdit::SetText(std::string text)
{
    m_text = std::move(text);
    Changed();
}

// Setting the index from the program does not run OnChange; only Chosen does.
void TComboBox::SetItemIndex(int index)
{
    m_index = index;
    Changed();
}

void TComboBox::Chosen(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    if (OnChange)
        OnChange(this);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    m_active = page;
    Changed();
}

void TPageControl::PageChosen(TTabSheet* page)
{
    if (page == m_active)
        return;
    m_active = page;
    if (OnChange)
        OnChange(this);
}

void TTrackBar::SetRange(int min, int max)
{
    m_min = min;
    m_max = max;
    // Brings the old position into the new range, which can run OnChange: position 8 with a new
    // range of 0 to 5 becomes 5.
    SetPosition(m_position);
    // Needed even so, since SetPosition returns early when the position still fits.
    Changed();
}

void TTrackBar::SetPosition(int position)
{
    position = position < m_min ? m_min : position > m_max ? m_max : position;
    // Compared after clamping, so asking for 12 while at a maximum of 10 runs nothing.
    if (position == m_position)
        return;
    m_position = position;
    Changed();
    if (OnChange)
        OnChange(this);
}

TMenuItem::TMenuItem(TControl* Menu, std::string Name, std::string Caption, TShortCut ShortCut)
    : Name(std::move(Name)), Caption(std::move(Caption)), ShortCut(ShortCut), m_menu(Menu)
{
}

void TMenuItem::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // The cast holds because both Add methods hand down the menu bar itself, even to items of
    // submenus.
    static_cast<TMainMenu*>(m_menu)->ItemChanged();
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

TMenuItem* TMenuItem::Add(std::string Name, std::string Caption, TShortCut ShortCut)
{
    m_items.push_back(std::make_unique<TMenuItem>(m_menu, std::move(Name), std::move(Caption), ShortCut));
    // The pointer stays valid as more items are added, since the vector moves only the owning
    // pointers.
    return m_items.back().get();
}

TMenuItem* TMainMenu::Add(std::string Name, std::string Caption, TShortCut ShortCut)
{
    m_items.push_back(std::make_unique<TMenuItem>(this, std::move(Name), std::move(Caption), ShortCut));
    return m_items.back().get();
}

void TWebBrowser::SetHomeFolder(const std::string& folder)
{
    if (m_view)
        m_view->SetHomeFolder(folder);
}

void TWebBrowser::Navigate(const std::string& path)
{
    if (m_view) {
        m_view->Navigate(path);
        return;
    }
    // Without a view the path is recorded and counted but not read, so the title stays empty.
    m_page = path;
    ++m_pagesShown;
}

const std::string& TWebBrowser::PageFile() const
{
    return m_view ? m_view->PageFile() : m_page;
}

const std::string& TWebBrowser::Title() const
{
    return m_view ? m_view->Title() : m_title;
}

bool TWebBrowser::ShowsUnreadablePage() const
{
    return m_view && m_view->ShowsUnreadablePage();
}

int TWebBrowser::PagesShown() const
{
    return m_view ? m_view->PagesShown() : m_pagesShown;
}

TForm::TForm(std::string Name, TBounds Bounds, std::string Caption)
    : TWinControl(nullptr, std::move(Name), Bounds, std::move(Caption))
{
}

TForm::~TForm()
{
    // The window and its widgets go before the controls they show.
    SetPeer(nullptr);
}

void TForm::Create()
{
    // The peer comes before OnCreate, so that what the handler sets reaches it; without an
    // application OnCreate still runs.
    if (TApplication::Instance())
        CreatePeer();
    TApplication::Guarded([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

void TForm::Show()
{
    if (FormPeer())
        FormPeer()->Show();
}

void TForm::Hide()
{
    if (FormPeer())
        FormPeer()->Hide();
}

bool TForm::Showing() const
{
    return FormPeer() && FormPeer()->Showing();
}

}  // namespace platform
