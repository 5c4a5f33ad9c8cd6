#pragma once
// A pixel format's description translated for the X display's OpenGL (GLX), which chooses a
// visual by an attribute list.

#include "platform/pixelformat.h"

#include <vector>

namespace platform {

// The GLX attribute list (ending in None) that asks for the descriptor's buffers: RGBA with its
// channel sizes, or colour index with its colour bits; depth, stencil, accumulation and auxiliary
// buffers where it asks for any; double buffering and stereo exactly as its flags say (GLX
// then considers only visuals that have them, or only visuals that have not). Sizes are the
// least a visual must have; the display picks the closest that has them.
std::vector<int> GlxAttributes(const PixelFormatDescriptor& pfd);

}  // namespace platform
