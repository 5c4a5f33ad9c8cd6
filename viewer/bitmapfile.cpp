/*
 * Builds a complete bitmap in memory as a byte string. FromGLRows checks the sides, reserves the
 * full size, then appends headers and rows strictly in file order. The header sizes and the row
 * padding both derive from RowBytes, so they agree.
 */
#include "viewer/bitmapfile.h"

#include <stdexcept>

namespace bitmapfile {

namespace {

constexpr std::size_t FileHeaderBytes = 14, InfoHeaderBytes = 40;

// Shifting the value out low byte first gives little-endian fields whatever the host's byte order.
void Put16(std::string& out, std::uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void Put32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xFF);
}

}  // namespace

std::size_t RowBytes(int Width)
{
    // Width 5 needs 15 bytes: (15 + 3) / 4 * 4 = 16.
    return (std::size_t(Width) * 3 + 3) / 4 * 4;
}

std::size_t FileBytes(int Width, int Height)
{
    return FileHeaderBytes + InfoHeaderBytes + RowBytes(Width) * std::size_t(Height);
}

std::string FromGLRows(int Width, int Height, const std::uint8_t* Rows)
{
    // Checked before any size arithmetic, where a negative side would convert to a huge
    // std::size_t.
    if (Width < 0 || Height < 0 || Width > MaxSide || Height > MaxSide)
        throw std::invalid_argument("picture size out of range");
    const std::size_t rowBytes = RowBytes(Width);
    const std::size_t imageBytes = rowBytes * std::size_t(Height);

    std::string out;
    out.reserve(FileBytes(Width, Height));
    // File header.
    out += "BM";
    Put32(out, std::uint32_t(FileBytes(Width, Height)));
    Put16(out, 0);
    Put16(out, 0);
    // Pixel data starts at byte 54, directly after both headers.
    Put32(out, FileHeaderBytes + InfoHeaderBytes);
    // Information header: a positive height means the rows are stored bottom-up.
    Put32(out, InfoHeaderBytes);
    Put32(out, std::uint32_t(Width));
    Put32(out, std::uint32_t(Height));
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, std::uint32_t(imageBytes));
    Put32(out, 0);  // no preferred resolution
    Put32(out, 0);
    Put32(out, 0);  // no colour table
    Put32(out, 0);

    const std::size_t pad = rowBytes - std::size_t(Width) * 3;
    for (int y = 0; y < Height; ++y) {
        // Source rows are unpadded, so the step is Width * 3, not rowBytes.
        const std::uint8_t* row = Rows + std::size_t(y) * Width * 3;
        for (int x = 0; x < Width; ++x) {
            const std::uint8_t* rgb = row + std::size_t(x) * 3;
            out += char(rgb[2]);
            out += char(rgb[1]);
            out += char(rgb[0]);
        }
        out.append(pad, '\0');
    }
    return out;
}

}  // namespace bitmapfile
