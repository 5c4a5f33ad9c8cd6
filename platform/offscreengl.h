#pragma once
// Drawing without a display: an OpenGL rendering context of the host's EGL on a pixel buffer of
// the picture's size, for pictures made from the command line on a machine with no display
// server at all. It draws through the same OpenGL as a window (Mesa renders a pixel buffer the
// way it renders a window), so the same commands give the same pixels.

#include "platform/renderingcontext.h"

namespace platform {

// The buffers asked for, as an OpenGL window's pixel format asks for them.
struct TOffscreenFormat {
    int ColourBits = 8;  // each of red, green, blue and alpha
    int DepthBits = 16;
    int StencilBits = 1;
};

class TOffscreenGL final : public TRenderingContext {
public:
    // Makes the context and a pixel buffer of Width x Height pixels, and makes them current.
    // Raises platform::Exception saying in plain words why there is nothing to draw on.
    TOffscreenGL(int Width, int Height, const TOffscreenFormat& Format = {});
    // Whoever keeps objects in the context hears of its end first; then the context is no longer
    // current, and goes with its buffer.
    ~TOffscreenGL() override;

    bool MakeCurrent() override;
    bool IsCurrent() const override;
    void DoneCurrent() override;

private:
    void Release();

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
};

}  // namespace platform
