#pragma once
// Pixel formats: the description an OpenGL window asks for, in the classic descriptor layout,
// and its translation into the attribute list the X display's OpenGL (GLX) chooses a visual by.

#include <cstdint>
#include <vector>

namespace platform {

// dwFlags bits.
inline constexpr std::uint32_t PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr std::uint32_t PFD_STEREO = 0x00000002;
inline constexpr std::uint32_t PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr std::uint32_t PFD_SUPPORT_OPENGL = 0x00000020;

// iPixelType values.
inline constexpr std::uint8_t PFD_TYPE_RGBA = 0;
inline constexpr std::uint8_t PFD_TYPE_COLORINDEX = 1;

// iLayerType values.
inline constexpr std::uint8_t PFD_MAIN_PLANE = 0;

// The requested buffers of an OpenGL window. Sizes are in bits; shifts are informational only.
struct PixelFormatDescriptor {
    std::uint16_t nSize;
    std::uint16_t nVersion;
    std::uint32_t dwFlags;
    std::uint8_t iPixelType;
    std::uint8_t cColorBits;
    std::uint8_t cRedBits;
    std::uint8_t cRedShift;
    std::uint8_t cGreenBits;
    std::uint8_t cGreenShift;
    std::uint8_t cBlueBits;
    std::uint8_t cBlueShift;
    std::uint8_t cAlphaBits;
    std::uint8_t cAlphaShift;
    std::uint8_t cAccumBits;
    std::uint8_t cAccumRedBits;
    std::uint8_t cAccumGreenBits;
    std::uint8_t cAccumBlueBits;
    std::uint8_t cAccumAlphaBits;
    std::uint8_t cDepthBits;
    std::uint8_t cStencilBits;
    std::uint8_t cAuxBuffers;
    std::uint8_t iLayerType;
    std::uint8_t bReserved;
    std::uint32_t dwLayerMask;
    std::uint32_t dwVisibleMask;
    std::uint32_t dwDamageMask;
};
static_assert(sizeof(PixelFormatDescriptor) == 40);

// The GLX attribute list (ending in None) that asks for the descriptor's buffers: RGBA with its
// channel sizes, or colour index with its colour bits; depth, stencil, accumulation and auxiliary
// buffers where it asks for any; double buffering and stereo exactly as its flags say (GLX
// then considers only visuals that have them, or only visuals that have not). Sizes are the
// least a visual must have; the display picks the closest that has them.
std::vector<int> GlxAttributes(const PixelFormatDescriptor& pfd);

}  // namespace platform
