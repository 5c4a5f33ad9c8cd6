/*
 * Hosts the system's web browser control in a child window and decides which local pages it may
 * load. Navigate checks a path and hands it to the control; the control reports back through
 * THost::Invoke, where BeforeNavigate judges the address again, so links inside pages pass the
 * same rules. A file that is admitted but unreadable or of an unshown kind gets a generated plain
 * page: its text waits in m_pendingPlainPage, a posted message asks for about:blank, and the
 * document's completion writes the text into it. THost is reference counted and may be held by the
 * control, so its Close must run before the view goes.
 */
#include "platform/win32/webbrowser.h"

#include "platform/errors.h"
#include "platform/win32/widetext.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <ole2.h>
#include <shlwapi.h>

#include <iterator>
#include <optional>

namespace platform::win32 {

namespace {

// What the pages may load: their pictures and nothing that runs (scripts, Java, ActiveX
// controls, behaviours), no other frames' downloads, no page that reloads or moves on by itself,
// never the network (offline, from the computer's own files), and no box about any of it.
constexpr LONG DownloadControl = DLCTL_DLIMAGES | DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS |
                                 DLCTL_NO_DLACTIVEXCTLS | DLCTL_NO_BEHAVIORS | DLCTL_NO_FRAMEDOWNLOAD |
                                 DLCTL_NO_CLIENTPULL | DLCTL_FORCEOFFLINE | DLCTL_SILENT;

// Posted by ShowPlainPage to the view's own window and answered in WindowProcedure.
constexpr UINT ShowPlainPageMessage = WM_APP + 1;
constexpr wchar_t WindowClass[] = L"LumidorPageView";

// Goes up in THost's constructor and down in its destructor, so it returns to zero only once the
// control has given back its references too.
int g_hostsAlive = 0;

// The system's words for a failed call, without the line's end.
std::string SystemWords(HRESULT result)
{
    wchar_t* words = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer argument, hence the cast. On failure the pointer stays null, which the
    // next lines allow for.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   DWORD(result), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::wstring text = words ? words : L"";
    LocalFree(words);
    // System messages end in a full stop and a line break; both go, as the words are put at the
    // end of a longer message.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) {
        // "0x" with eight digits and the ending zero takes 11 characters, so 16 are enough.
        char number[16];
        wsprintfA(number, "0x%08lX", static_cast<unsigned long>(result));
        return std::string("error ") + number;
    }
    return Utf8(text);
}

// Throws on failure codes only. S_FALSE passes, which matters for OleInitialize: it answers so
// when the thread is already initialized, and that call still has to be balanced by
// OleUninitialize.
void Check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw Exception(std::string(what) + ": " + SystemWords(result));
}

// An event's argument as it was given: by value or through a reference.
const VARIANT& Argument(const DISPPARAMS* parameters, UINT indexFromLast)
{
    // COM passes arguments last first, so an index counted from the front is turned round: of 7
    // arguments, number 1 (the URL) lies at rgvarg[5] and number 6 (cancel) at rgvarg[0]. The
    // index must be below cArgs; it is not checked here.
    const VARIANT& argument = parameters->rgvarg[parameters->cArgs - 1 - indexFromLast];
    return V_VT(&argument) == (VT_BYREF | VT_VARIANT) ? *V_VARIANTREF(&argument) : argument;
}

// Gives an empty string for an argument that is not text or is a null string; FileOfAddress then
// finds no file in it, so such an address is refused.
std::string TextArgument(const DISPPARAMS* parameters, UINT index)
{
    const VARIANT& argument = Argument(parameters, index);
    if (V_VT(&argument) == VT_BSTR && V_BSTR(&argument))
        return Utf8(V_BSTR(&argument));
    if (V_VT(&argument) == (VT_BYREF | VT_BSTR) && V_BSTRREF(&argument) && *V_BSTRREF(&argument))
        return Utf8(*V_BSTRREF(&argument));
    return {};
}

void Cancel(const DISPPARAMS* parameters, UINT index)
{
    // Taken straight from the array, not through Argument, because the answer must be written to
    // the caller's own variable. An argument of another type is left as it is.
    const VARIANT& argument = parameters->rgvarg[parameters->cArgs - 1 - index];
    if (V_VT(&argument) == (VT_BYREF | VT_BOOL))
        *V_BOOLREF(&argument) = VARIANT_TRUE;
}

bool StartsWithCaseless(const std::string& text, const char* start)
{
    // The comparison stops at the end of a shorter text, so "fil" does not match "file:".
    return StrCmpNIA(text.c_str(), start, lstrlenA(start)) == 0;
}

// The local file an address names: a "file:" URL of this computer or a share, or a full path; the
// place ("#...") and query dropped. Nothing for any other address ("http:", "javascript:", ...).
std::optional<std::string> FileOfAddress(std::string address)
{
    if (StartsWithCaseless(address, "file:")) {
        address = address.substr(0, address.find_first_of("#?"));
        wchar_t path[32768];
        DWORD length = DWORD(std::size(path));
        if (FAILED(PathCreateFromUrlW(Wide(address).c_str(), path, &length, 0)))
            return std::nullopt;
        address = Utf8(path);
    }
    // Also tests what the URL was converted to, so an address that yields no drive or share path
    // is turned down like any other.
    return IsFullPath(address) ? std::optional<std::string>(address) : std::nullopt;
}

// A page's title, as its <title> element says it.
std::string TitleOf(const std::string& page)
{
    // The 7 below is the length of "<title>". The search is for exactly this lower-case form
    // without attributes, and a page lacking it gives an empty title.
    const size_t start = page.find("<title>");
    const size_t end = page.find("</title>");
    return start == std::string::npos || end < start ? std::string() : page.substr(start + 7, end - start - 7);
}

}  // namespace

// The control's host: its site in the view's window, its frame, its user-interface handler, the
// ambient properties it asks for, and the sink of its events. One object, so that the control
// holds one reference count, given back when it lets go of the host.
class TWebBrowserView::THost final : public IOleClientSite,
                                     public IOleInPlaceSite,
                                     public IOleInPlaceFrame,
                                     public IDocHostUIHandler,
                                     public IDispatch {
public:
    // The host starts with one reference, which belongs to the view and is given back by its
    // Release.
    THost(TWebBrowserView* view, HWND window) : m_view(view), m_window(window) { ++g_hostsAlive; }
    ~THost() { --g_hostsAlive; }

    // Builds the control step by step and throws at the first step that fails, leaving what was
    // made so far in the members. The caller must then call Close, which releases whichever of
    // them are set.
    void Create(const RECT& area)
    {
        // Set before activation, because the control asks for its place through GetWindowContext
        // while DoVerb runs.
        m_area = area;
        Check(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                               reinterpret_cast<void**>(&m_object)),
              "Cannot create the web browser control");
        // The site comes before activation: through it the control finds the window, the frame and
        // the ambient properties.
        Check(m_object->SetClientSite(static_cast<IOleClientSite*>(this)), "Cannot place the web browser control");
        OleSetContainedObject(m_object, TRUE);
        Check(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, m_window, &m_area),
              "Cannot show the web browser control");
        Check(m_object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser)),
              "Cannot reach the web browser control");
        m_browser->put_Silent(VARIANT_TRUE);
        // Otherwise the control would accept files dropped on it and try to open them.
        m_browser->put_RegisterAsDropTarget(VARIANT_FALSE);
        IConnectionPointContainer* points = nullptr;
        Check(m_browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)),
              "Cannot hear the web browser control");
        // The result is checked only after the container is released, since Check may throw and
        // the reference would be lost.
        const HRESULT found = points->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_events);
        points->Release();
        Check(found, "Cannot hear the web browser control");
        // The control now holds a reference to the host for its events; the cookie is what
        // Unadvise needs to end that.
        Check(m_events->Advise(static_cast<IDispatch*>(this), &m_cookie), "Cannot hear the web browser control");
        // The control asks for the download control when it makes a document; tell it that it has one.
        IOleControl* control = nullptr;
        if (SUCCEEDED(m_object->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control)))) {
            control->OnAmbientPropertyChange(DISPID_AMBIENT_DLCONTROL);
            control->Release();
        }
    }

    // Lets go of the control, which lets go of the host: no event reaches the view after this.
    void Close()
    {
        // Cleared first, because the calls below can still raise events. Invoke tests m_view
        // before using it, and a navigation that arrives now is cancelled.
        m_view = nullptr;
        // Each pointer is tested and then cleared, so Close works after a Create that stopped
        // halfway and does nothing when called again.
        if (m_events) {
            m_events->Unadvise(m_cookie);
            m_events->Release();
            m_events = nullptr;
        }
        if (m_browser) {
            m_browser->Stop();
            m_browser->Release();
            m_browser = nullptr;
        }
        if (m_object) {
            IOleInPlaceObject* inPlace = nullptr;
            if (SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
                inPlace->InPlaceDeactivate();
                inPlace->Release();
            }
            // Deactivated, closed, then parted from its site: SetClientSite(nullptr) makes the
            // control drop its reference to the host, without which the two would keep each other
            // alive.
            m_object->Close(OLECLOSE_NOSAVE);
            m_object->SetClientSite(nullptr);
            m_object->Release();
            m_object = nullptr;
        }
    }

    // The pointer is lent without a reference of its own and is null before Create has reached it
    // and after Close.
    IWebBrowser2* Browser() const { return m_browser; }

    // Asks the control each time instead of keeping the handle; null when there is no control or
    // it has no window. IOleInPlaceObject derives from IOleWindow, so the one pointer serves for
    // both.
    HWND ControlWindow() const
    {
        HWND window = nullptr;
        IOleWindow* inPlace = nullptr;
        if (m_object && SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
            inPlace->GetWindow(&window);
            inPlace->Release();
        }
        return window;
    }

    void Resize(const RECT& area)
    {
        m_area = area;
        IOleInPlaceObject* inPlace = nullptr;
        if (m_object && SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
            // The same rectangle is given as position and as clip, so the control fills its area
            // with nothing cut off.
            inPlace->SetObjectRects(&m_area, &m_area);
            inPlace->Release();
        }
    }

    // Offers the key to the control; true means that it was used and must not be dispatched again.
    // The control can in turn ask the host's IDocHostUIHandler version of TranslateAccelerator,
    // where some commands are stopped.
    bool TranslateKey(MSG& message)
    {
        IOleInPlaceActiveObject* active = nullptr;
        if (!m_browser ||
            FAILED(m_browser->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))))
            return false;
        const bool taken = active->TranslateAccelerator(&message) == S_OK;
        active->Release();
        return taken;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        // The interfaces inherited here each bring their own IUnknown, and COM tells objects apart
        // by that pointer. It must therefore be the same one at every request, here the one of
        // IOleClientSite.
        if (id == IID_IUnknown || id == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (id == IID_IOleWindow || id == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (id == IID_IOleInPlaceUIWindow || id == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else if (id == IID_IDocHostUIHandler)
            *object = static_cast<IDocHostUIHandler*>(this);
        else if (id == IID_IDispatch || id == DIID_DWebBrowserEvents2)
            *object = static_cast<IDispatch*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries a reference that the caller releases.
        AddRef();
        return S_OK;
    }
    // A plain counter is enough while calls come on the one thread of the control's apartment; use
    // from other threads would need interlocked steps.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local, since the member may not be read after delete.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // IOleWindow, for the site and the frame alike: the view's window.
    STDMETHODIMP GetWindow(HWND* window) override
    {
        *window = m_window;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleClientSite: no container, no saving.
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override
    {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite: in place in the view's window, at its area.
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                  OLEINPLACEFRAMEINFO* information) override
    {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // For the frame pointer just handed out, which the control releases when it is done with
        // it.
        AddRef();
        *document = nullptr;
        *position = *clip = m_area;
        information->fMDIApp = FALSE;
        information->hwndFrame = m_window;
        information->haccel = nullptr;
        information->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceFrame: no menus, tool space or status line of the control's.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: no context menu, no selection, no window of the control's own.
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* information) override
    {
        // The dialog flag turns off the selection of text; in-place navigation keeps followed
        // links in this same control instead of opening them elsewhere.
        information->dwFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DISABLE_HELP_MENU |
                               DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION |
                               DOCHOSTUIFLAG_LOCAL_MACHINE_ACCESS_CHECK | DOCHOSTUIFLAG_DISABLE_UNTRUSTEDPROTOCOL |
                               DOCHOSTUIFLAG_DPI_AWARE;
        information->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override
    {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    // S_OK says that the host has dealt with the key, so the control does nothing with it; S_FALSE
    // leaves the key to the control, as for the arrows or Ctrl+C.
    STDMETHODIMP TranslateAccelerator(LPMSG message, const GUID*, DWORD) override
    {
        // The control's own commands that would open, print, save, find or reload: not here.
        if (message->message != WM_KEYDOWN)
            return S_FALSE;
        // GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the
        // value negative. Letter keys have the codes of their capitals, so 'P' matches with or
        // without Shift.
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const WPARAM key = message->wParam;
        if (key == VK_F5 || (ctrl && (key == 'N' || key == 'O' || key == 'L' || key == 'P' || key == 'S' ||
                                      key == 'F' || key == 'R' || key == 'E')))
            return S_OK;
        return S_FALSE;
    }
    // Without a key of the host's the control uses its usual registry settings.
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override
    {
        *key = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override
    {
        *target = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetExternal(IDispatch** external) override
    {
        *external = nullptr;
        return S_FALSE;
    }
    // S_FALSE leaves the address unchanged; whether it may load is decided in BeforeNavigate.
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override
    {
        *translated = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** result) override
    {
        *result = nullptr;
        return S_FALSE;
    }

    // IDispatch: the ambient download control the control asks its site for, and its events.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Serves two callers: the control reading ambient properties from its site, and its event
    // source. The numbers of the two do not clash, so one switch is enough. Events can still
    // arrive while Close runs, hence the tests of m_view.
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        switch (member) {
        case DISPID_AMBIENT_DLCONTROL:
            if (!result)
                return E_INVALIDARG;
            V_VT(result) = VT_I4;
            V_I4(result) = DownloadControl;
            return S_OK;
        case DISPID_BEFORENAVIGATE2:  // (frame, URL, flags, target frame, post data, headers, cancel)
            // A view already gone counts as a refusal, so nothing starts to load during closing.
            if (!m_view || !m_view->BeforeNavigate(TextArgument(parameters, 1), TopPage(parameters)))
                Cancel(parameters, 6);
            return S_OK;
        // The plain page is shown only when the file still cannot be read at this moment and the
        // failure was the top page's; a failed frame leaves the page around it standing.
        case DISPID_NAVIGATEERROR:  // (frame, URL, target frame, status, cancel)
            // No error page of the control's; where the file went since it was looked at, the plain page.
            Cancel(parameters, 4);
            if (m_view && TopPage(parameters))
                if (const std::optional<std::string> file = FileOfAddress(TextArgument(parameters, 1)))
                    if (!ReadLimited(*file, MaxPageBytes))
                        m_view->ShowPlainPage(*file, UnreadablePage(*file, UserReadsPolish()));
            return S_OK;
        case DISPID_DOCUMENTCOMPLETE:  // (frame, URL)
            // Frames raise this event too; only the top document may receive the plain page. For
            // an ordinary page nothing is waiting and LoadPlainPage returns at once.
            if (m_view && TopPage(parameters))
                m_view->LoadPlainPage();
            return S_OK;
        case DISPID_TITLECHANGE:  // (text)
            // A plain page has its title from its own text already; the title of the blank
            // document it is written into would overwrite it.
            if (m_view && !m_view->m_plain)
                m_view->m_title = TextArgument(parameters, 0);
            return S_OK;
        case DISPID_NEWWINDOW2:  // (new window, cancel)
            Cancel(parameters, 1);
            return S_OK;
        case DISPID_NEWWINDOW3:  // (new window, cancel, flags, from, URL)
            Cancel(parameters, 1);
            return S_OK;
        case DISPID_FILEDOWNLOAD:  // (a document of the view's, cancel): any other file is a download
            if (V_VT(&Argument(parameters, 0)) == VT_BOOL && !V_BOOL(&Argument(parameters, 0)))
                Cancel(parameters, 1);
            return S_OK;
        }
        // Also the answer for every other ambient property, for which the control then takes its
        // default.
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Whether an event's frame (its first argument) is the control itself rather than a frame in a page.
    bool TopPage(const DISPPARAMS* parameters) const
    {
        const VARIANT& frame = Argument(parameters, 0);
        if (V_VT(&frame) != VT_DISPATCH || !V_DISPATCH(&frame) || !m_browser)
            return false;
        // Two interface pointers to one object may differ, but their IUnknown pointers are equal
        // by COM's rules, so those are compared. Both are released afterwards; only their values
        // mattered.
        IUnknown* event = nullptr;
        IUnknown* own = nullptr;
        V_DISPATCH(&frame)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&event));
        m_browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&own));
        const bool same = event && event == own;
        if (event)
            event->Release();
        if (own)
            own->Release();
        return same;
    }

    ULONG m_references = 1;
    // Not owned; null from Close on, though the host itself may live longer.
    TWebBrowserView* m_view;
    HWND m_window;
    // In the coordinates of the view's window, so it starts at 0, 0.
    RECT m_area{};
    IOleObject* m_object = nullptr;
    IWebBrowser2* m_browser = nullptr;
    IConnectionPoint* m_events = nullptr;
    DWORD m_cookie = 0;
};

// A constructor that throws never reaches its destructor, so each failure here undoes by hand what
// was done before it, in the destructor's order.
TWebBrowserView::TWebBrowserView(HWND parent, const RECT& area)
{
    // The control lives in a single-threaded apartment with OLE's in-place machinery.
    Check(OleInitialize(nullptr), "Cannot host the web browser control");
    // Registered once for the process, at the first view; a second registration of the same name
    // would fail.
    static const ATOM windowClass = [] {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = WindowProcedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        description.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        description.lpszClassName = WindowClass;
        return RegisterClassExW(&description);
    }();
    m_window = CreateWindowExW(0, windowClass ? WindowClass : L"", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                               area.left, area.top, area.right - area.left, area.bottom - area.top, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!m_window) {
        // Read before OleUninitialize, which may change the thread's last error.
        const HRESULT reason = HRESULT_FROM_WIN32(GetLastError());
        OleUninitialize();
        Check(reason, "Cannot make the page view's window");
    }
    // Messages sent while the window was being created found no view here, which is why
    // WindowProcedure tests for null.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_host = new THost(this, m_window);
    try {
        m_host->Create({0, 0, area.right - area.left, area.bottom - area.top});
    } catch (...) {
        m_host->Close();
        m_host->Release();
        DestroyWindow(m_window);
        OleUninitialize();
        throw;
    }
}

TWebBrowserView::~TWebBrowserView()
{
    // The control goes first, while the window it sits in still exists, and OLE last, since
    // releasing the control needs it.
    m_host->Close();
    m_host->Release();
    DestroyWindow(m_window);
    OleUninitialize();
}

LRESULT CALLBACK TWebBrowserView::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* view = reinterpret_cast<TWebBrowserView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The waiting text may be gone by now: a page allowed in the meantime clears it, and an
    // earlier message may have had it shown already. The message then has no effect.
    if (message == ShowPlainPageMessage && view && !view->m_pendingPlainPage.empty() && view->m_host->Browser()) {
        VARIANT empty;
        VariantInit(&empty);
        BSTR blank = SysAllocString(L"about:blank");
        // This comes back through BeforeNavigate, which allows about:blank because a plain page
        // waits, and then through the completion event, which writes the page.
        view->m_host->Browser()->Navigate(blank, &empty, &empty, &empty, &empty);
        SysFreeString(blank);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TWebBrowserView::SetHomeFolder(const std::string& folder)
{
    // Kept as given for the error messages, since m_home holds a folder only if it could be
    // resolved to an existing one.
    m_homeFolder = folder;
    m_home = TPageHome(folder);
}

// Throws when the path is not full, lies outside the home folder or the control fails. A file
// inside that cannot be read or shown raises nothing: the plain page tells the user.
void TWebBrowserView::Navigate(const std::string& path)
{
    if (!IsFullPath(path))
        throw Exception("The page's location is not a full path: " + path);
    if (!m_home.Admit(path)) {
        // What the view was asked to show and may not read: its plain page takes the old page's
        // place, so that what is on the screen is never a page asked for before.
        ShowPlainPage(path, UnreadablePage(path, UserReadsPolish()));
        std::string folder = m_homeFolder;
        // Stops at three characters so that a drive keeps its root: "C:\Docs\" becomes "C:\Docs",
        // but "C:\" stays.
        while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
            folder.pop_back();
        if (folder.empty())
            throw Exception("There is no folder to show pages from");
        // The stored folder is resolved anew, because it may have been removed or renamed since
        // SetHomeFolder; the message then names that as the reason.
        if (!m_home.Set() || !TPageHome(m_home.Folder()).Set())
            throw Exception("The folder of the pages is gone: " + folder);
        throw Exception("The page lies outside the folder of the pages (" + folder + "): " + path);
    }
    // MayLoad has put up the plain page itself when it refuses. The control's navigation event
    // runs the same check again, so a file that changes in between is judged anew.
    if (!MayLoad(path))
        return;
    VARIANT empty;
    VariantInit(&empty);
    BSTR address = SysAllocString(Wide(path).c_str());
    const HRESULT navigated = m_host->Browser()->Navigate(address, &empty, &empty, &empty, &empty);
    // Freed before Check, which may throw.
    SysFreeString(address);
    Check(navigated, "Cannot show the page");
}

// Answers whether the top page may become this file. Outside the home folder it refuses without
// touching the page on the screen; inside, it shows a plain page that gives the reason.
bool TWebBrowserView::MayLoad(const std::string& file)
{
    const std::optional<std::string> admitted = m_home.Admit(file);
    if (!admitted)
        return false;
    // Read only to be judged, as the control loads the file itself. Nothing comes back for a
    // missing or unreadable file or one over MaxPageBytes.
    const std::optional<std::string> text = ReadLimited(*admitted, MaxPageBytes);
    if (!text) {
        ShowPlainPage(file, UnreadablePage(file, UserReadsPolish()));
        return false;
    }
    if (KindOfFile(*text) == TFileKind::Unshown) {
        ShowPlainPage(file, UnshownPage(file, UserReadsPolish()));
        return false;
    }
    return true;
}

// Called for each navigation the control is about to make, in the top page or a frame; false makes
// Invoke cancel it. Addresses that name no local file are refused, apart from the blank document.
bool TWebBrowserView::BeforeNavigate(const std::string& address, bool topPage)
{
    bool load;
    const std::optional<std::string> file = FileOfAddress(address);
    if (address == "about:blank") {
        // The blank document the view's plain page is written into, and only that.
        load = topPage && !m_pendingPlainPage.empty();
    } else if (file) {
        // Frames of a page load what the page may load; the top page shows its plain page instead.
        load = topPage ? MayLoad(*file) : m_home.Admit(*file).has_value();
        // Recorded here rather than in Navigate, so that links followed inside a page count as
        // well. Clearing the waiting text keeps a plain page asked for earlier from replacing this
        // one.
        if (load && topPage) {
            m_page = *file;
            m_title.clear();
            m_plain = false;
            m_pendingPlainPage.clear();
            ++m_pagesShown;
        }
    } else {
        load = false;
    }
    // Refused requests are recorded too, with an empty file where the address names none.
    m_requests.push_back({address, file.value_or(""), load});
    return load;
}

// The page, title and count change at once, while the text reaches the screen later: through the
// posted message, the blank document and its completion.
void TWebBrowserView::ShowPlainPage(const std::string& file, const std::string& page)
{
    m_page = file;
    m_title = TitleOf(page);
    m_plain = true;
    ++m_pagesShown;
    m_pendingPlainPage = page;
    // Not inside the control's own event: the blank document is asked for once it has returned.
    PostMessageW(m_window, ShowPlainPageMessage, 0, 0);
}

void TWebBrowserView::LoadPlainPage()
{
    if (m_pendingPlainPage.empty())
        return;
    IDispatch* document = nullptr;
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(m_host->Browser()->get_Document(&document)) && document &&
        SUCCEEDED(document->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        const std::string text = "\xEF\xBB\xBF" + m_pendingPlainPage;  // UTF-8, said by its mark
        // Movable memory is what CreateStreamOnHGlobal requires. The stream's length follows from
        // the block's size.
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size())) {
            CopyMemory(GlobalLock(memory), text.data(), text.size());
            GlobalUnlock(memory);
            IStream* stream = nullptr;
            // TRUE hands the memory to the stream, which frees it at its last release; it is freed
            // by hand only when no stream was made.
            if (SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
                persist->InitNew();
                persist->Load(stream);
                stream->Release();
            } else {
                GlobalFree(memory);
            }
        }
        persist->Release();
    }
    if (document)
        document->Release();
    // Cleared even when the writing failed, so that later completions do not try again and
    // about:blank is refused once more.
    m_pendingPlainPage.clear();
}

void TWebBrowserView::Resize(const RECT& area)
{
    // The window moves in its parent's coordinates, the control in the window's own: for an area
    // from 10, 20 to 210, 120 the control gets 0, 0 to 200, 100.
    MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    m_host->Resize({0, 0, area.right - area.left, area.bottom - area.top});
}

bool TWebBrowserView::TranslateAccelerator(MSG& message)
{
    const HWND control = ControlWindow();
    // Only keys meant for the control's window or one inside it are offered; otherwise the control
    // could take keys typed elsewhere in the program.
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !control ||
        (message.hwnd != control && !IsChild(control, message.hwnd)))
        return false;
    return m_host->TranslateKey(message);
}

IWebBrowser2* TWebBrowserView::Browser() const
{
    return m_host->Browser();
}

HWND TWebBrowserView::ControlWindow() const
{
    return m_host->ControlWindow();
}

// Can stay above zero after the views are gone if a control still holds its host, which makes a
// reference left behind visible.
int TWebBrowserView::HostsAlive()
{
    return g_hostsAlive;
}

}  // namespace platform::win32
