#include "platform/application.h"

#include "platform/errors.h"
#include "platform/messagebox.h"
#include "platform/pathnames.h"
#include "platform/scale.h"

#include "platform/savefile.h"
#include "platform/startup.h"
#include "platform/windownames.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <unistd.h>

#include <sys/mman.h>

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <vector>

namespace platform {

namespace {

TApplication* g_application = nullptr;


// The display went away (the X server ended, the session closed): nothing can be shown any more.
// A save under way loses only its temporary file, and the program ends as if its window had been
// closed.
int DisplayEnded(Display*)
{
    RemoveTemporaryFile();
    _exit(0);
}

// The double-buffering extension's error for a back buffer that is gone with its window (0: the
// display has no such extension). Read before any error can come: a handler may not ask the
// display.
int g_badBackBuffer = 0;
// The first error numbers of the OpenGL extension and of the RENDER extension, which the text
// is drawn with (-1: the display has none).
int g_glxErrors = -1;
int g_renderErrors = -1;

// An error about a window or drawable that is no longer there, or about what hung on it (its
// back buffer, its OpenGL drawable, the picture its text is drawn on). The server sends it when
// a request meets a window destroyed from outside, and it can come before the news of the end.
bool AboutAGoneWindow(int code)
{
    // The extensions' numbers, after their first.
    enum { GLXBadDrawable = 2, GLXBadCurrentWindow = 5, GLXBadCurrentDrawable = 11, GLXBadWindow = 12 };
    enum { RenderBadPicture = 1 };
    const int glx = code - g_glxErrors;
    return code == BadWindow || code == BadDrawable || (g_badBackBuffer != 0 && code == g_badBackBuffer) ||
           (g_glxErrors >= 0 && (glx == GLXBadDrawable || glx == GLXBadCurrentWindow ||
                                 glx == GLXBadCurrentDrawable || glx == GLXBadWindow)) ||
           (g_renderErrors >= 0 && code == g_renderErrors + RenderBadPicture);
}

// A request about a window that is gone (destroyed from outside) is expected after such an end,
// and so is one about its back buffer; anything else is said on standard error, and the program
// goes on.
bool g_windowDestroyed = false;

int DisplayError(Display* display, XErrorEvent* error)
{
    // Once a window was destroyed from outside, requests about it and what hung on it (its
    // back buffer, its OpenGL drawable) fail until it is closed here too: nothing to say.
    if (g_windowDestroyed || AboutAGoneWindow(error->error_code))
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
    return 0;
}

// A window of ours destroyed from outside (a tool, the session ending) is closed as the user
// would close it: its close handler runs (cancelling what runs, removing temporary files), and
// the program ends once no window is left.
int WindowDestroyed(void* event, void*)
{
    const XEvent* x = static_cast<const XEvent*>(event);
    if (x->type != DestroyNotify)
        return 0;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
        if (!window->parent() && fl_xid(window) == x->xdestroywindow.window) {
            g_windowDestroyed = true;
            TApplication::Guarded([window] {
                window->do_callback();
                // A handler that keeps its window open cannot keep a window that is gone.
                if (window->shown())
                    window->hide();
            });
            break;
        }
    }
    return 0;
}

// The toolkit reads its options on first use and, where the user has none, writes an empty
// options file into the home folder (~/.fltk/fltk.org/fltk.prefs). Programs started from a
// presentation disc leave nothing in a visitor's home: the options are read once at start with
// HOME naming a place where no folder can be made, and HOME is then put back.
void ReadToolkitOptionsWritingNothing()
{
    const char* home = std::getenv("HOME");
    const std::string kept = home ? home : "";
    setenv("HOME", "/dev/null", 1);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS);
    if (home)
        setenv("HOME", kept.c_str(), 1);
    else
        unsetenv("HOME");
}

// The controls below `group` that can take the focus, in the order Tab visits them.
void FocusStops(Fl_Group* group, std::vector<Fl_Widget*>& stops)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (!child->visible() || !child->active())
            continue;
        if (Fl_Group* inner = child->as_group())
            FocusStops(inner, stops);
        else if (child->visible_focus())
            stops.push_back(child);
    }
}

// Tab that no control took (on the last control of the window, or Shift+Tab on the first, or any
// Tab before a control has the focus) goes round to the first control of the window (Shift: the
// last), as on every desktop; the toolkit itself wraps only among the window's own children, not
// from inside a group of them.
int WrapTabAround(int event)
{
    if (event != FL_SHORTCUT || Fl::event_key() != FL_Tab || Fl::event_state(FL_CTRL | FL_ALT | FL_META))
        return 0;
    // With no control focused yet, Tab starts in the window the keys went to.
    Fl_Widget* focus = Fl::focus();
    Fl_Window* window = focus ? focus->top_window() : Fl::first_window();
    if (!window)
        return 0;
    std::vector<Fl_Widget*> stops;
    FocusStops(window, stops);
    if (Fl::event_state(FL_SHIFT))
        std::reverse(stops.begin(), stops.end());
    for (Fl_Widget* stop : stops)
        if (stop->take_focus())
            return 1;
    return 0;
}

}  // namespace

void MaskFloatingPointExceptions()
{
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    // Traps may have been switched on by whoever started us; switch every one off again.
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}



TApplication::TApplication(int argc, char** argv, bool maskFloatingPoint)
{
    if (maskFloatingPoint)
        MaskFloatingPointExceptions();
    m_title = ApplicationTitle(argc > 0 && argv[0] ? argv[0] : "");
    // Room for the error box's texts, so that reporting a lack of memory asks for little.
    m_current.reserve(4096);
    KeepBoxRoom();
    g_application = this;
    // The windows go over the connection the start's check opened, if it did.
    if (Display* checked = TakeCheckedDisplay())
        fl_open_display(checked);
    ReadToolkitOptionsWritingNothing();
    Fl::add_handler(WrapTabAround);
    NameWindowsAfter(m_title);
    // Calls queued from helper threads wake the loop.
    Fl::lock();
    Fl::scheme("gtk+");
    Fl::visible_focus(1);
    ScaleToolkitTexts();
}

TApplication::~TApplication()
{
    Fl::remove_handler(WrapTabAround);
    g_application = nullptr;
    GiveBoxRoom();
}

void TApplication::KeepBoxRoom() noexcept
{
    // Only the address is taken: no memory is used until it is given back and asked for again.
    if (!m_boxRoom) {
        void* room = mmap(nullptr, BoxRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        m_boxRoom = room == MAP_FAILED ? nullptr : room;
    }
}

void TApplication::GiveBoxRoom() noexcept
{
    if (m_boxRoom)
        munmap(m_boxRoom, BoxRoom);
    m_boxRoom = nullptr;
}

TApplication* TApplication::Instance()
{
    return g_application;
}

void TApplication::WatchDisplay()
{
    if (std::exchange(m_watching, true))
        return;
    fl_open_display();
    int major = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension(fl_display, "DOUBLE-BUFFER", &major, &firstEvent, &firstError))
        g_badBackBuffer = firstError;
    if (XQueryExtension(fl_display, "GLX", &major, &firstEvent, &firstError))
        g_glxErrors = firstError;
    if (XQueryExtension(fl_display, "RENDER", &major, &firstEvent, &firstError))
        g_renderErrors = firstError;
    XSetIOErrorHandler(DisplayEnded);
    XSetErrorHandler(DisplayError);
    Fl::add_system_handler(WindowDestroyed, nullptr);
}

int TApplication::Run()
{
    WatchDisplay();
    while (Fl::first_window()) {
        try {
            Fl::wait(1e20);
        } catch (const std::exception& error) {
            ++m_unguardedErrors;
            ShowException(error);
        }
    }
    return 0;
}




void TApplication::WakeLoop()
{
    Fl::awake(Awake, nullptr);
}

void TApplication::Awake(void*)
{
    if (g_application)
        g_application->RunQueued();
}

void TApplication::ProcessMessages()
{
    Fl::check();
}


}  // namespace platform
