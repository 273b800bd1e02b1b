/*
 * Provides the size check and blank-image allocation the decoders share, and decodes lossless
 * bitmap data into premultiplied BGRA. DecodeLossless allocates a transparent image through
 * BlankImage, inflates the zlib data up to the bytes its format needs, and splits off the colour
 * table for format 3. It then writes each pixel through Put, which keeps every colour at or below
 * its alpha.
 */
#include <algorithm>

#include "swf/Decompress.h"
#include "swf/ImageDecoders.h"

namespace swf {

bool ImageSizeAllowed(std::uint64_t width, std::uint64_t height) {
    // Each side is capped at 0xFFFF, so the 64-bit product stays below 2^32 before it is compared
    // with kMaxBitmapPixels.
    return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF &&
           width * height <= kMaxBitmapPixels;
}

std::optional<DecodedImage> BlankImage(int width, int height) {
    // Negative sizes are turned away before the cast to unsigned.
    if (width < 0 || height < 0 ||
        !ImageSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        return std::nullopt;
    DecodedImage image;
    image.width = width;
    image.height = height;
    // Cannot overflow an int, since width is at most 0xFFFF; the pixels start as zeroed,
    // transparent black.
    image.stride = width * 4;
    image.pixels.assign(static_cast<std::size_t>(image.stride) * height, 0);
    return image;
}

namespace {

// Writes in B, G, R, A order. For example r=200 with a=128 is stored as 128.
void Put(std::uint8_t* px, unsigned r, unsigned g, unsigned b, unsigned a) {
    // Premultiplied colour never exceeds its alpha; some encoders get this wrong.
    px[0] = static_cast<std::uint8_t>(std::min(b, a));
    px[1] = static_cast<std::uint8_t>(std::min(g, a));
    px[2] = static_cast<std::uint8_t>(std::min(r, a));
    px[3] = static_cast<std::uint8_t>(a);
}

}  // namespace

// Formats: 3 colour-mapped (rows padded to 4 bytes), 4 15-bit RGB (rows padded to 4 bytes),
// 5 32-bit (A)RGB. Without alpha (DefineBitsLossless) the alpha byte is padding and every
// pixel is opaque; with it, colours are premultiplied already. Pixels the data does not reach
// stay transparent; an index past the colour table gives transparent black.
std::optional<DecodedImage> DecodeLossless(const BitmapCharacter::Source& s) {
    const bool hasAlpha = s.format == BitmapFormat::LosslessAlpha;
    const int w = s.width, h = s.height;
    auto image = BlankImage(w, h);
    if (!image) return std::nullopt;
    const std::size_t paletteBytes =
        static_cast<std::size_t>(s.colorTableSize) * (hasAlpha ? 4 : 3);
    std::size_t rowBytes = 0;
    switch (s.losslessFormat) {
        case 3:
            // Palette indices are padded to a multiple of 4 bytes per row; w=5 gives (5+3)&~3 = 8.
            rowBytes = (static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
            break;
        case 4:
            // Two bytes a pixel, then padded: w=5 gives 10, rounded up to 12.
            rowBytes = (static_cast<std::size_t>(w) * 2 + 3) & ~std::size_t{3};
            break;
        case 5:
            rowBytes = static_cast<std::size_t>(w) * 4;
            break;
        default:
            return std::nullopt;
    }
    const std::size_t needed = (s.losslessFormat == 3 ? paletteBytes : 0) + rowBytes * h;
    // The needed count caps the inflated output, so extra compressed data is never expanded.
    const auto raw = InflateZlib(s.data, needed).bytes;
    if (raw.empty()) return std::nullopt;

    std::span<const std::uint8_t> pixels(raw);
    std::span<const std::uint8_t> palette;
    if (s.losslessFormat == 3) {
        // A short stream yields a short palette; indices past it are caught below.
        palette = pixels.first(std::min(paletteBytes, pixels.size()));
        pixels = pixels.subspan(palette.size());
    }
    for (int y = 0; y < h; ++y) {
        const std::size_t rowStart = rowBytes * y;
        if (rowStart >= pixels.size()) break;
        const auto row = pixels.subspan(rowStart, std::min(rowBytes, pixels.size() - rowStart));
        std::uint8_t* out = &image->pixels[static_cast<std::size_t>(y) * image->stride];
        for (int x = 0; x < w; ++x, out += 4) {
            if (s.losslessFormat == 3) {
                if (static_cast<std::size_t>(x) >= row.size()) break;
                const std::size_t entry = static_cast<std::size_t>(row[x]) * (hasAlpha ? 4 : 3);
                // The pixel keeps the transparent black it was given by BlankImage.
                if (entry + (hasAlpha ? 4 : 3) > palette.size()) continue;
                Put(out, palette[entry], palette[entry + 1], palette[entry + 2],
                    hasAlpha ? palette[entry + 3] : 255);
            } else if (s.losslessFormat == 4) {
                const std::size_t at = static_cast<std::size_t>(x) * 2;
                if (at + 2 > row.size()) break;
                const unsigned v = row[at] << 8 | row[at + 1];
                // Widens 5 bits to 8 by repeating the top bits: 31 gives 248|7 = 255, and 16 gives
                // 128|4 = 132.
                auto expand = [](unsigned c5) { return (c5 << 3) | (c5 >> 2); };
                Put(out, expand(v >> 10 & 31), expand(v >> 5 & 31), expand(v & 31), 255);
            } else {
                const std::size_t at = static_cast<std::size_t>(x) * 4;
                if (at + 4 > row.size()) break;
                // Format 5 stores A, R, G, B, so without alpha the first byte is skipped.
                Put(out, row[at + 1], row[at + 2], row[at + 3], hasAlpha ? row[at] : 255);
            }
        }
    }
    return image;
}

}  // namespace swf
