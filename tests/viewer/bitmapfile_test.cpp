// The picture file's bytes.

#include "viewer/bitmapfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds small pictures with bitmapfile::FromGLRows and checks the returned byte string against
// header fields, pixel positions and padding worked out by hand. U32 and U16 put little-endian
// fields together byte by byte, so the checks do not depend on the host's byte order.
std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    // A plain char may be signed, so each byte goes through uint8_t first; otherwise 0xF0 would
    // spread its sign over the higher bytes. The top byte is widened to 32 unsigned bits before
    // the shift by 24.
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 | std::uint8_t(bytes[at + 2]) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}
std::uint16_t U16(const std::string& bytes, std::size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

TEST(BitmapFile, HeadersDescribeA24BitBottomUpPicture)
{
    const std::vector<std::uint8_t> rows(5 * 3 * 3, 0);
    const std::string file = bitmapfile::FromGLRows(5, 3, rows.data());
    // 5 pixels are 15 bytes, padded to 16.
    ASSERT_EQ(file.size(), 14u + 40u + 16u * 3u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U32(file, 6), 0u);
    EXPECT_EQ(U32(file, 10), 54u);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(U32(file, 18), 5u);
    EXPECT_EQ(U32(file, 22), 3u);  // positive: rows stored bottom-up
    EXPECT_EQ(U16(file, 26), 1);
    EXPECT_EQ(U16(file, 28), 24);
    EXPECT_EQ(U32(file, 30), 0u);  // no compression
    // The pixel bytes alone, 3 rows of 16, while the field at offset 2 counts the 54 header bytes
    // too and holds 102.
    EXPECT_EQ(U32(file, 34), 48u);
    EXPECT_EQ(U32(file, 46), 0u);  // no colour table
}

TEST(BitmapFile, RowsKeepOpenGLOrderWithBytesReversedAndPadded)
{
    // Widths 1 to 4 give every padding: 3, 2, 1 and 0 bytes.
    for (int width = 1; width <= 4; ++width) {
        const int height = 2;
        std::vector<std::uint8_t> rows;
        // Each channel depends on x, y or both, so a swapped channel, pixel or row shows. Pixel x
        // = 3, y = 1 is 13, 103, 201 here and must be 201, 103, 13 in the file.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows.insert(rows.end(), {std::uint8_t(10 * y + x), std::uint8_t(100 + x), std::uint8_t(200 + y)});
        const std::string file = bitmapfile::FromGLRows(width, height, rows.data());
        const std::size_t stride = bitmapfile::RowBytes(width);
        ASSERT_EQ(stride % 4, 0u);
        ASSERT_EQ(file.size(), 54 + stride * height) << width;
        for (int y = 0; y < height; ++y) {
            const std::string row = file.substr(54 + stride * y, stride);
            for (int x = 0; x < width; ++x) {
                // The file's first row is OpenGL's row 0, the bottom of the picture.
                EXPECT_EQ(std::uint8_t(row[3 * x]), 200 + y) << width << " " << x << "," << y;
                EXPECT_EQ(std::uint8_t(row[3 * x + 1]), 100 + x);
                EXPECT_EQ(std::uint8_t(row[3 * x + 2]), 10 * y + x);
            }
            // What follows the pixels must be zero: one byte for width 1 (3 of 4 used), three for
            // width 3 (9 of 12), none for width 4.
            EXPECT_EQ(row.substr(3 * width), std::string(stride - 3 * width, '\0'));
        }
    }
}

TEST(BitmapFile, EmptyAndOversizedPictures)
{
    EXPECT_EQ(bitmapfile::FromGLRows(0, 0, nullptr).size(), 54u);
    // The refused sizes come with a null pointer, so the size has to be checked before a row is
    // read.
    EXPECT_THROW(bitmapfile::FromGLRows(-1, 1, nullptr), std::invalid_argument);
    EXPECT_THROW(bitmapfile::FromGLRows(1, bitmapfile::MaxSide + 1, nullptr), std::invalid_argument);
    // The largest picture still fits the 32-bit size field.
    EXPECT_LT(bitmapfile::FileBytes(bitmapfile::MaxSide, bitmapfile::MaxSide), std::size_t(1) << 32);
}

}  // namespace
