/*
 * Reads PNG data through libpng's simplified API into a BlankImage buffer as BGRA, then
 * premultiplies each pixel's colour by its alpha; any libpng failure frees its state and yields
 * nothing.
 */
#include <png.h>

#include <cstring>

#include "swf/ImageDecoders.h"

namespace swf {

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> data) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
    // Each side is capped at 0x10000 before the cast to int.
    auto image = BlankImage(static_cast<int>(std::min<png_uint_32>(png.width, 0x10000)),
                            static_cast<int>(std::min<png_uint_32>(png.height, 0x10000)));
    if (!image) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, image->pixels.data(), image->stride, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
        std::uint8_t* px = &image->pixels[i];
        const unsigned a = px[3];
        if (a == 255) continue;
        // Rounded premultiply: a colour of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>((px[c] * a + 127) / 255);
    }
    return image;
}

}  // namespace swf
