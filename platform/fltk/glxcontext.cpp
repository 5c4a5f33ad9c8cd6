// The window's own X window is made here with the context's visual: the toolkit's window
// internals are needed for that.
#define FL_INTERNALS
#include "platform/fltk/glxcontext.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <GL/glx.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// X errors raised by one call are caught and counted instead of going to the toolkit's handler.
class TXErrorTrap {
public:
    TXErrorTrap()
    {
        XSync(fl_display, False);
        s_errors = 0;
        m_previous = XSetErrorHandler(Count);
    }
    ~TXErrorTrap() { XSetErrorHandler(m_previous); }
    // Waits until the X server has answered everything sent so far.
    bool Failed()
    {
        XSync(fl_display, False);
        return s_errors != 0;
    }

private:
    static int Count(Display*, XErrorEvent*)
    {
        ++s_errors;
        return 0;
    }
    static inline int s_errors = 0;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

bool HasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

}  // namespace

struct TGLXContext::TImpl {
    XVisualInfo* visual = nullptr;
    Colormap colormap = 0;
    Window standIn = 0;
    GLXContext context = nullptr;

    ~TImpl()
    {
        if (context)
            glXDestroyContext(fl_display, context);
        if (standIn)
            XDestroyWindow(fl_display, standIn);
        if (colormap)
            XFreeColormap(fl_display, colormap);
        if (visual)
            XFree(visual);
    }
};

std::unique_ptr<TGLXContext> TGLXContext::Create(const std::vector<int>& attributes, std::string& why)
{
    fl_open_display();
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(fl_display, &errorBase, &eventBase)) {
        why = "ekran nie obsługuje OpenGL, bo nie ma rozszerzenia GLX";
        return nullptr;
    }
    auto impl = std::make_unique<TImpl>();
    impl->visual = glXChooseVisual(fl_display, fl_screen, const_cast<int*>(attributes.data()));
    if (!impl->visual) {
        // The GLX library answers for the display only through a driver for it (Mesa's
        // libGLX_mesa); without one it finds no visual at all and names no server vendor.
        if (!glXQueryServerString(fl_display, fl_screen, GLX_VENDOR))
            why = "w systemie brak sterownika OpenGL dla tego ekranu, biblioteki libGLX_mesa.so.0 z pakietu libglx-mesa0";
        else
            why = "ekran nie ma trybu obrazu, jakiego potrzebuje OpenGL";
        return nullptr;
    }
    const Window root = RootWindow(fl_display, fl_screen);
    impl->colormap = XCreateColormap(fl_display, root, impl->visual->visual, AllocNone);
    {
        TXErrorTrap trap;
        XSetWindowAttributes attributes{};
        attributes.colormap = impl->colormap;
        attributes.border_pixel = 0;
        impl->standIn = XCreateWindow(fl_display, root, 0, 0, 1, 1, 0, impl->visual->depth, InputOutput,
                                      impl->visual->visual, CWColormap | CWBorderPixel, &attributes);
        impl->context = glXCreateContext(fl_display, impl->visual, nullptr, True);
        if (trap.Failed() || !impl->context) {
            why = "sterownik OpenGL nie utworzył kontekstu rysowania";
            return nullptr;
        }
        if (!glXMakeCurrent(fl_display, impl->standIn, impl->context) || trap.Failed()) {
            why = "sterownik OpenGL nie uaktywnił kontekstu rysowania";
            return nullptr;
        }
    }
    return std::unique_ptr<TGLXContext>(new TGLXContext(std::move(impl)));
}

TGLXContext::TGLXContext(std::unique_ptr<TImpl> impl) : m_impl(std::move(impl)) {}

TGLXContext::~TGLXContext()
{
    // The objects made in the context go while it can still be made current.
    Ending();
    if (glXGetCurrentContext() == m_impl->context)
        glXMakeCurrent(fl_display, None, nullptr);
}

void TGLXContext::ShowWindow(Fl_Window* window)
{
    m_window = window;
    if (!window->shown())
        Fl_X::make_xid(window, m_impl->visual, m_impl->colormap);
    window->Fl_Window::show();
}

void TGLXContext::WindowGoing()
{
    m_pacedDrawable = 0;  // a window made later may get the same name
    if (m_window && m_window->shown() && IsCurrent() && glXGetCurrentDrawable() == fl_xid(m_window))
        glXMakeCurrent(fl_display, m_impl->standIn, m_impl->context);
}

void TGLXContext::LimitWindowSize(int width, int height)
{
    if (!m_window || !m_window->shown())
        return;
    XResizeWindow(fl_display, fl_xid(m_window), unsigned(std::clamp(std::min(width, m_window->w()), 1, 32767)),
                  unsigned(std::clamp(std::min(height, m_window->h()), 1, 32767)));
}

unsigned long TGLXContext::Drawable() const
{
    return m_window && m_window->shown() ? fl_xid(m_window) : m_impl->standIn;
}

bool TGLXContext::MakeCurrent()
{
    const GLXDrawable drawable = Drawable();
    if (glXGetCurrentContext() == m_impl->context && glXGetCurrentDrawable() == drawable)
        return true;
    TXErrorTrap trap;
    if (!glXMakeCurrent(fl_display, drawable, m_impl->context) || trap.Failed())
        return false;
    if (drawable != m_impl->standIn && drawable != m_pacedDrawable) {
        // Once for each window made: its swaps wait for the refresh where the driver can do that.
        m_pacedDrawable = drawable;
        TXErrorTrap intervalTrap;
        const char* extensions = glXQueryExtensionsString(fl_display, fl_screen);
        if (HasExtension(extensions, "GLX_EXT_swap_control")) {
            auto swapInterval = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
            if (swapInterval)
                swapInterval(fl_display, drawable, 1);
        } else if (HasExtension(extensions, "GLX_MESA_swap_control")) {
            auto swapInterval = reinterpret_cast<int (*)(unsigned)>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
            if (swapInterval)
                swapInterval(1);
        }
    }
    return true;
}

bool TGLXContext::IsCurrent() const
{
    return m_impl->context && glXGetCurrentContext() == m_impl->context;
}

void TGLXContext::DoneCurrent()
{
    if (IsCurrent())
        glXMakeCurrent(fl_display, None, nullptr);
}

void TGLXContext::SwapBuffers()
{
    if (m_window && m_window->shown())
        glXSwapBuffers(fl_display, fl_xid(m_window));
}

}  // namespace platform

// Mesa's software drawing asks the X server for its window's size before each frame and, when
// the window was destroyed from outside meanwhile, uses the size fields the failed request left
// unwritten: a frame of garbage size that crashes its drawing threads. The request's fields are
// filled before it is sent, so a window that is gone reads as one pixel.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned* width,
                               unsigned* height, unsigned* border, unsigned* depth)
{
    using TGetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                    unsigned*);
    static const auto real = reinterpret_cast<TGetGeometry>(dlsym(RTLD_NEXT, "XGetGeometry"));
    *root = 0;
    *x = *y = 0;
    *width = *height = 1;
    *border = 0;
    *depth = 0;
    return real ? real(display, drawable, root, x, y, width, height, border, depth) : 0;
}
