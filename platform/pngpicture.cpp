/*
 * Decodes PNG files with libpng's simplified interface, from memory, so that the size limits apply
 * before any pixels are allocated.
 */
#include "platform/pngpicture.h"

#include "platform/pageaddress.h"

#include <png.h>

#include <cstring>

namespace platform {

std::optional<TPicture> ReadPngPicture(const std::string& file)
{
    const std::optional<std::string> bytes = ReadLimited(file, MaxPictureBytes);
    if (!bytes)
        return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()))
        return std::nullopt;
    // The header alone gives the dimensions, so a small file claiming a huge picture stops here.
    if (image.width == 0 || image.height == 0 || long(image.width) * long(image.height) > MaxPicturePixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    TPicture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    // The size follows from the format set above: 100 x 50 pixels take 20000 bytes.
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

}  // namespace platform
