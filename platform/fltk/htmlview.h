#pragma once
// The HTML page view: static pages of one folder (the home) laid out by litehtml and drawn
// through the toolkit. It shows local pages below its home folder and nothing else: another
// address (a network address, a file beside the home folder, also through a symbolic link that
// leads out of it) is not read, and without a home folder nothing is. Pages run no scripts and
// load no plug-ins; their style sheets and PNG pictures are honoured. Links and places within a
// page ("#name") are followed. It scrolls with the wheel, its scroll bar and, while it has the
// focus (a click on the page gives it), the keys: arrows, Page Up / Page Down, Home / End, Space
// (Shift+Space back). A page that cannot be read shows a plain page saying so, in Polish where
// the user's language is Polish, else in English.

#include "platform/controls.h"
#include "platform/fltk/htmlpainter.h"
#include "platform/pageaddress.h"

#include <FL/Fl_Group.H>

#include <memory>
#include <string>

class Fl_Scrollbar;

namespace platform::fltk {

// The widget of the forms' page view (TWebBrowser).
class THtmlView : public Fl_Group, public TWebBrowser::TView {
public:
    THtmlView(int x, int y, int w, int h, const char* label = nullptr);
    ~THtmlView() override;

    // The folder (a full path, in the system's file-name bytes) whose files, and the files of its
    // subfolders, the view may show; resolved now. An empty or missing folder: no page at all.
    void SetHomeFolder(const std::string& folder) override;

    // Shows the local file `path` (a full path) in place of the page shown: a page, a PNG picture
    // alone, or the view's plain page saying that the file cannot be read or shown. A file the
    // view may not read (outside the home folder, or with the home folder gone) is not read: its
    // plain page takes the place of the page shown, and platform::Exception says why. Raises it
    // too, the page shown staying, when the path is not a full path.
    void Navigate(const std::string& path) override;

    // The page shown: the file as it was asked for (empty before the first), its title, whether
    // it is the view's own page for a file that cannot be read, and its text as shown.
    const std::string& PageFile() const override { return m_page; }
    const std::string& Title() const override { return m_painter.Title(); }
    bool ShowsUnreadablePage() const override { return m_unreadable; }
    std::string Text() const;
    // Pages shown so far (each navigation, each link followed to a page).
    int PagesShown() const override { return m_pagesShown; }

    // The scroll position: the page's pixel row at the view's top edge, in the window's pixels,
    // from 0 to ScrollRange().
    int ScrollTop() const { return m_top; }
    int ScrollRange() const;
    void ScrollTo(int top);

    // The window's pixels of the page area (the view without its scroll bar).
    int PageWidth() const;

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

protected:
    void draw() override;

private:
    void Show(const std::string& file, const std::string& fragment);
    void ShowDocument(const std::string& file, const std::string& html, const std::string& fragment);
    void ShowPlainPage(const std::string& file, const std::string& page);
    void Layout();
    void ScrollToPlace(const std::string& name);
    void FollowLink(const std::string& address);
    bool Scroll(int key, bool shift);
    void UpdateScrollbar();
    static void ScrollbarMoved(Fl_Widget* widget, void* view);

    std::string m_homeFolder;  // as it was given
    TPageHome m_home;
    THtmlPainter m_painter;
    std::shared_ptr<litehtml::document> m_document;
    Fl_Scrollbar* m_scrollbar = nullptr;
    std::string m_page;
    bool m_unreadable = false;
    int m_pagesShown = 0;
    int m_top = 0;
    int m_contentHeight = 0;  // the window's pixels
    std::string m_pendingLink;
    bool m_linkClicked = false;
    bool m_hand = false;  // the pointer is a hand (over a link)
};

}  // namespace platform::fltk
