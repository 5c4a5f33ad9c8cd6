/*
 * Translates the classic descriptor into Qt's surface format, carrying over the channel, depth and
 * stencil sizes and two flags; the other fields, such as the accumulation sizes, are not passed
 * on.
 */
#include "platform/pixelformat.h"

namespace platform {

QSurfaceFormat ToSurfaceFormat(const PixelFormatDescriptor& pfd)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // The compatibility profile keeps OpenGL's old fixed-function calls available.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(pfd.cRedBits);
    format.setGreenBufferSize(pfd.cGreenBits);
    format.setBlueBufferSize(pfd.cBlueBits);
    format.setAlphaBufferSize(pfd.cAlphaBits);
    format.setDepthBufferSize(pfd.cDepthBits);
    format.setStencilBufferSize(pfd.cStencilBits);
    format.setSwapBehavior((pfd.dwFlags & PFD_DOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                            : QSurfaceFormat::SingleBuffer);
    format.setStereo((pfd.dwFlags & PFD_STEREO) != 0);
    return format;
}

}  // namespace platform
