/*
 * Decodes a bitmap's stored bytes into an image the first time Image() is called and keeps the
 * result. The decoder is chosen from the format and, for JPEG2..4 data, from the leading signature
 * bytes. For DefineBitsJPEG3/4 the separate alpha plane is then multiplied into JPEG pixels.
 */
#include "swf/BitmapCharacter.h"

#include <algorithm>

#include "swf/Decompress.h"
#include "swf/ImageDecoders.h"

namespace swf {

namespace {

bool StartsWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// DefineBitsJPEG2..4 may hold PNG or GIF data instead of JPEG.
std::optional<DecodedImage> DecodeEmbedded(std::span<const std::uint8_t> data,
                                           std::span<const std::uint8_t> tables) {
    if (StartsWith(data, {0x89, 'P', 'N', 'G'})) return DecodePng(data);
    if (StartsWith(data, {'G', 'I', 'F', '8'})) return DecodeGif(data);
    return DecodeJpeg(data, tables);
}

// Multiplies the opaque JPEG pixels by the zlib-compressed alpha plane. Missing alpha bytes
// leave their pixels opaque.
void ApplyAlphaPlane(DecodedImage& image, std::span<const std::uint8_t> compressed) {
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // Inflation stops at one byte per pixel, so a longer plane cannot index past the pixel buffer.
    const auto alpha = InflateZlib(compressed, count).bytes;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        std::uint8_t* px = &image.pixels[i * 4];
        const unsigned a = alpha[i];
        // Premultiplies B, G and R with rounding: 200 at alpha 128 becomes (25600 + 127) / 255 =
        // 100.
        for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>((px[c] * a + 127) / 255);
        px[3] = static_cast<std::uint8_t>(a);
    }
}

}  // namespace

const DecodedImage* BitmapCharacter::Image() const {
    // call_once makes concurrent callers wait for a single decode. image_ is mutable so that this
    // const getter can fill it.
    std::call_once(decoded_, [this] {
        const auto& s = source_;
        switch (s.format) {
            case BitmapFormat::Jpeg:
                image_ =
                    DecodeJpeg(s.data, s.jpegTables ? std::span<const std::uint8_t>(*s.jpegTables)
                                                    : std::span<const std::uint8_t>());
                break;
            case BitmapFormat::JpegComplete:
                image_ = DecodeEmbedded(s.data, {});
                break;
            case BitmapFormat::JpegAlpha: {
                const bool isJpeg = !StartsWith(s.data, {0x89, 'P', 'N', 'G'}) &&
                                    !StartsWith(s.data, {'G', 'I', 'F', '8'});
                image_ = DecodeEmbedded(s.data, {});
                // The alpha plane is applied only to data that has neither a PNG nor a GIF
                // signature.
                if (image_ && isJpeg && !s.alpha.empty()) ApplyAlphaPlane(*image_, s.alpha);
                break;
            }
            case BitmapFormat::Lossless:
            case BitmapFormat::LosslessAlpha:
                image_ = DecodeLossless(s);
                break;
        }
    });
    return image_ ? &*image_ : nullptr;
}

}  // namespace swf
