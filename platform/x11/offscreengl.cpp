// An OpenGL context without a display: EGL on Mesa's surfaceless platform (no display server, no
// device needed), or the host's default EGL display where that platform is missing.
#include "platform/offscreengl.h"

#include "platform/errors.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <string>

namespace platform {

namespace {

// Returns a display already initialised, or EGL_NO_DISPLAY. A failure at any step of the
// surfaceless way falls through to the default display.
EGLDisplay OpenDisplay()
{
    // Asked without a display, EGL lists its client extensions; one that has no such list returns
    // null, which counts as an empty list.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string known = extensions ? extensions : "";
    if (known.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        const auto platformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (platformDisplay) {
            EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

}  // namespace

// The destructor doesn't run when a constructor throws, so each failure after the display is open
// frees what was made before throwing. On success the context is left current.
TOffscreenGL::TOffscreenGL(int Width, int Height, const TOffscreenFormat& Format)
{
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY)
        throw Exception("cannot draw: this system offers no OpenGL without a display (no EGL display)");
    m_display = display;
    // The bound API decides what kind of context eglCreateContext makes, and EGL starts out with
    // OpenGL ES, so this must come before it.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        throw Exception("cannot draw: this system's EGL offers no desktop OpenGL");
    }
    // The sizes are minimums, and ColourBits counts for each of the four channels: 8 asks for at
    // least 32 bits a pixel.
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, Format.ColourBits, EGL_GREEN_SIZE, Format.ColourBits,
        EGL_BLUE_SIZE, Format.ColourBits, EGL_ALPHA_SIZE, Format.ColourBits,
        EGL_DEPTH_SIZE, Format.DepthBits, EGL_STENCIL_SIZE, Format.StencilBits,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed with no match, so the count is checked too.
    if (!eglChooseConfig(display, wanted, &config, 1, &configs) || configs < 1) {
        eglTerminate(display);
        throw Exception("cannot draw: this system's OpenGL has no pixel buffer of the picture's format");
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        throw Exception("cannot draw: no OpenGL rendering context could be made");
    }
    m_context = context;
    const EGLint size[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
        // The surface may exist here, when only making it current failed.
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        eglTerminate(display);
        throw Exception("cannot draw a picture of " + std::to_string(Width) + "x" + std::to_string(Height) +
                        " pixels: OpenGL gives no buffer that large");
    }
    m_surface = surface;
    // Where OpenGL cannot draw the whole buffer at once, parts of the picture would stay empty.
    GLint largest[2] = {0, 0};
    // The limit can be read only with a context current. By now all three members are set, so
    // Release can undo everything; with a limit of 16384x16384, a width of 16385 is refused.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    if (Width > largest[0] || Height > largest[1]) {
        Release();
        throw Exception("cannot draw a picture of " + std::to_string(Width) + "x" + std::to_string(Height) +
                        " pixels: OpenGL draws at most " + std::to_string(largest[0]) + "x" +
                        std::to_string(largest[1]));
    }
}

TOffscreenGL::~TOffscreenGL()
{
    // This must come before Release, which leaves no context to make current.
    Ending();
    Release();
}

bool TOffscreenGL::MakeCurrent()
{
    return m_display && eglMakeCurrent(m_display, m_surface, m_surface, m_context);
}

bool TOffscreenGL::IsCurrent() const
{
    // Without the null check, a released object would match a thread with no current context,
    // which EGL also reports as null.
    return m_context && eglGetCurrentContext() == m_context;
}

void TOffscreenGL::DoneCurrent()
{
    // Another context current on this thread stays current.
    if (IsCurrent())
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void TOffscreenGL::Release()
{
    if (!m_display)
        return;
    EGLDisplay display = m_display;
    // EGL puts off destroying a surface or context while it is current, so both are unbound first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface)
        eglDestroySurface(display, m_surface);
    if (m_context)
        eglDestroyContext(display, m_context);
    eglTerminate(display);
    // The null display makes a second Release do nothing and MakeCurrent return false.
    m_display = m_context = m_surface = nullptr;
}

}  // namespace platform
