#include "platform/win32/wglcontext.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// What failed, with the system's code for it where the call set one (each call is preceded by
// SetLastError(0)).
std::string Failed(const char* what)
{
    const DWORD code = GetLastError();
    std::string text = what;
    if (code != 0)
        text += " (kod błędu " + std::to_string(code) + ")";
    return text;
}

}  // namespace

std::unique_ptr<TWGLContext> TWGLContext::Create(HWND window, const PixelFormatDescriptor& format, std::string& why)
{
    // The descriptor is the system's own record, field for field.
    static_assert(sizeof(PIXELFORMATDESCRIPTOR) == sizeof(PixelFormatDescriptor));
    PIXELFORMATDESCRIPTOR pfd;
    std::memcpy(&pfd, &format, sizeof pfd);

    SetLastError(0);
    HDC dc = GetDC(window);
    if (!dc) {
        why = Failed("okno nie dało kontekstu urządzenia");
        return nullptr;
    }
    const auto fail = [&](const char* what) {
        why = Failed(what);
        ReleaseDC(window, dc);
        return nullptr;
    };
    SetLastError(0);
    const int index = ChoosePixelFormat(dc, &pfd);
    if (index == 0)
        return fail("sterownik grafiki nie ma formatu pikseli dla OpenGL");
    SetLastError(0);
    if (!SetPixelFormat(dc, index, &pfd))
        return fail("okno nie przyjęło formatu pikseli dla OpenGL");
    SetLastError(0);
    HGLRC rc = wglCreateContext(dc);
    if (!rc)
        return fail("sterownik OpenGL nie utworzył kontekstu rysowania");
    SetLastError(0);
    if (!wglMakeCurrent(dc, rc)) {
        wglDeleteContext(rc);
        return fail("sterownik OpenGL nie uaktywnił kontekstu rysowania");
    }
    return std::unique_ptr<TWGLContext>(new TWGLContext(window, dc, rc));
}

TWGLContext::~TWGLContext()
{
    // The objects tied to the context are given back while it can still be made current.
    Ending();
    if (IsCurrent())
        wglMakeCurrent(m_dc, nullptr);
    wglDeleteContext(m_rc);
    ReleaseDC(m_window, m_dc);
}

bool TWGLContext::MakeCurrent()
{
    return wglMakeCurrent(m_dc, m_rc) != FALSE;
}

bool TWGLContext::IsCurrent() const
{
    return wglGetCurrentContext() == m_rc;
}

void TWGLContext::DoneCurrent()
{
    if (IsCurrent())
        wglMakeCurrent(nullptr, nullptr);
}

void TWGLContext::SwapBuffers()
{
    ::SwapBuffers(m_dc);
}

}  // namespace platform
