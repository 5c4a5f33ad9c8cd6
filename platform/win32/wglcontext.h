#pragma once
// The OpenGL rendering context of a window (WGL). The window's device context is taken once and
// held for the context's life (the window's class has its own DC for each window, CS_OWNDC),
// its pixel format is the closest the driver has to the descriptor asked for, and the context
// is made and left current at once, so that display lists and fonts can be built before the
// first paint. Every step that can fail is checked and said in plain words.

#include "platform/pixelformat.h"
#include "platform/renderingcontext.h"

#include <memory>
#include <string>

struct HWND__;
struct HDC__;
struct HGLRC__;

namespace platform {

class TWGLContext final : public TRenderingContext {
public:
    // A context for `window` with the pixel format closest to `format`, current when this
    // returns. Null when the window cannot have one; `why` then says why in plain words.
    static std::unique_ptr<TWGLContext> Create(HWND__* window, const PixelFormatDescriptor& format, std::string& why);
    ~TWGLContext() override;

    bool MakeCurrent() override;
    bool IsCurrent() const override;
    void DoneCurrent() override;

    // Shows the frame drawn into the back buffer.
    void SwapBuffers();
    // The window's own device context, held for the context's life.
    HDC__* DC() const { return m_dc; }

private:
    TWGLContext(HWND__* window, HDC__* dc, HGLRC__* rc) : m_window(window), m_dc(dc), m_rc(rc) {}

    HWND__* m_window;
    HDC__* m_dc;
    HGLRC__* m_rc;
};

}  // namespace platform
