#pragma once
// The picture file: a Windows bitmap of 24 bits per pixel, as the picture export writes it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bitmapfile {

// The largest side accepted, so that every size and offset of the file fits its 32-bit fields.
inline constexpr int MaxSide = 16384;

// Bytes of one stored row: 3 per pixel, filled up to a multiple of 4.
std::size_t RowBytes(int Width);

// Bytes of the whole file: the 14-byte file header, the 40-byte information header, the rows.
std::size_t FileBytes(int Width, int Height);

// The file for a picture read from OpenGL: `Rows` holds Width x Height triples (red, green,
// blue), tightly packed, the bottom row first. The file stores its rows bottom-up too, so its
// rows are OpenGL's rows in the same order, each triple's bytes reversed (blue, green, red) and
// each row padded with zeros. Width and Height must lie in 0..MaxSide (std::invalid_argument
// otherwise).
std::string FromGLRows(int Width, int Height, const std::uint8_t* Rows);

}  // namespace bitmapfile
