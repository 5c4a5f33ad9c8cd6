/*
 * Builds the list in one pass: an attribute and its value for each size above zero, a bare
 * attribute for each flag that is set, and None at the end.
 */
#include "platform/x11/pixelformat.h"

#include <GL/glx.h>

namespace platform {

std::vector<int> GlxAttributes(const PixelFormatDescriptor& pfd)
{
    std::vector<int> list;
    // A depth of 24 adds GLX_DEPTH_SIZE and 24; a size of 0 adds nothing, which leaves GLX its
    // default.
    const auto size = [&list](int attribute, int bits) {
        if (bits > 0) {
            list.push_back(attribute);
            list.push_back(bits);
        }
    };
    // A list without GLX_RGBA makes GLX look for colour index visuals, so this branch gives only
    // the size.
    if (pfd.iPixelType == PFD_TYPE_COLORINDEX) {
        size(GLX_BUFFER_SIZE, pfd.cColorBits);
    } else {
        list.push_back(GLX_RGBA);
        size(GLX_RED_SIZE, pfd.cRedBits);
        size(GLX_GREEN_SIZE, pfd.cGreenBits);
        size(GLX_BLUE_SIZE, pfd.cBlueBits);
        size(GLX_ALPHA_SIZE, pfd.cAlphaBits);
    }
    size(GLX_DEPTH_SIZE, pfd.cDepthBits);
    size(GLX_STENCIL_SIZE, pfd.cStencilBits);
    size(GLX_ACCUM_RED_SIZE, pfd.cAccumRedBits);
    size(GLX_ACCUM_GREEN_SIZE, pfd.cAccumGreenBits);
    size(GLX_ACCUM_BLUE_SIZE, pfd.cAccumBlueBits);
    size(GLX_ACCUM_ALPHA_SIZE, pfd.cAccumAlphaBits);
    size(GLX_AUX_BUFFERS, pfd.cAuxBuffers);
    if (pfd.dwFlags & PFD_DOUBLEBUFFER)
        list.push_back(GLX_DOUBLEBUFFER);
    if (pfd.dwFlags & PFD_STEREO)
        list.push_back(GLX_STEREO);
    list.push_back(None);
    return list;
}

}  // namespace platform
