#pragma once
// The menu's page view on Windows: the system's web browser control (IWebBrowser2) hosted in a
// child window, limited as the page view is everywhere. It shows local pages below its home
// folder and nothing else: every navigation, the view's own and each link's, is looked at before
// it loads (BeforeNavigate2) and cancelled when it leads anywhere else (a network address,
// "javascript:", a file beside the home folder, also through a link or junction that leads out
// of it). A page that cannot be read, or a file that is neither a page nor a PNG picture, shows
// the view's plain page saying so, in Polish where the user's language is Polish. Pages run no
// scripts, Java or ActiveX controls and download nothing but their pictures (the host's ambient
// download control); the view has no context menu, no text selection, opens no other window and
// takes no dropped files. Its COM objects and window go with it.

#include "platform/pageaddress.h"

#include <string>
#include <vector>

#include <windows.h>

struct IWebBrowser2;

namespace platform::win32 {

class TWebBrowserView {
public:
    // The view, a child of `parent` at `area` (the parent's client coordinates), with nothing
    // shown yet. Must be made on the window's thread; raises platform::Exception with the
    // system's reason when the control cannot be made.
    TWebBrowserView(HWND parent, const RECT& area);
    ~TWebBrowserView();
    TWebBrowserView(const TWebBrowserView&) = delete;
    TWebBrowserView& operator=(const TWebBrowserView&) = delete;

    // The folder (a full path, UTF-8) whose files, and the files of its subfolders, the view may
    // show; resolved now. An empty or missing folder: no page at all.
    void SetHomeFolder(const std::string& folder);

    // Shows the local file `path` (a full path, UTF-8) in place of the page shown, given to the
    // control as it is (the control makes its URL); the page loads beside the window's messages. A file the view may
    // not show (outside the home folder, or with the home folder gone) is not read: its plain
    // page takes the place of the page shown, and platform::Exception says why. Raises it too,
    // the page shown staying, when the path is not a full path or the control refuses the call
    // (with the system's words for it).
    void Navigate(const std::string& path);

    // The page shown: the file as it was asked for (empty before the first), its title, whether
    // it is the view's own page for a file that cannot be read or shown, and the pages shown so
    // far (each navigation, each link followed to a page).
    const std::string& PageFile() const { return m_page; }
    const std::string& Title() const { return m_title; }
    bool ShowsUnreadablePage() const { return m_plain; }
    int PagesShown() const { return m_pagesShown; }

    // Moves the view to `area` of its parent.
    void Resize(const RECT& area);

    // Gives the control a key message meant for it (arrows, Page Up/Down, Tab inside the page),
    // from the message loop before it is dispatched; true when the control took it.
    bool TranslateAccelerator(MSG& message);

    // What the control was asked to load, in order, as it announced it before loading: each
    // address, the local file it names (empty for any other address) and whether the view let it
    // load.
    struct TRequest {
        std::string address;
        std::string file;
        bool loaded;
    };
    const std::vector<TRequest>& Requests() const { return m_requests; }

    // The control, for what a page's link would ask of it.
    IWebBrowser2* Browser() const;
    // The control's own window inside the view (null before it has one).
    HWND ControlWindow() const;

    // Hosts alive in this process, with the references the controls hold on them: 0 once every
    // view is gone and its control has let go of it.
    static int HostsAlive();

    class THost;

private:
    friend class THost;
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the control may load what it announced; for the top page, what the view shows.
    bool BeforeNavigate(const std::string& address, bool topPage);
    // The file the view may load in place of the page shown, or its plain page instead.
    bool MayLoad(const std::string& file);
    void ShowPlainPage(const std::string& file, const std::string& page);
    void LoadPlainPage();

    HWND m_window = nullptr;  // the view's own window, which holds the control's
    THost* m_host = nullptr;
    std::string m_homeFolder;  // as it was given
    TPageHome m_home;
    std::string m_page;
    std::string m_title;
    bool m_plain = false;
    int m_pagesShown = 0;
    std::string m_pendingPlainPage;  // loaded into the blank document once it is there
    std::vector<TRequest> m_requests;
};

}  // namespace platform::win32
