#pragma once
// Pictures of the HTML view's pages: PNG files read into 8-bit RGBA, within the view's limits.
// No toolkit here.

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // width * height pixels, top row first, 4 bytes each
};

// The PNG file as RGBA; nothing when it cannot be read, is no PNG, is larger than MaxPictureBytes
// or has more than MaxPicturePixels pixels.
std::optional<TPicture> ReadPngPicture(const std::string& file);

}  // namespace platform
