// Bitmap characters (DefineBits*, DefineBitsLossless*). The tag's bytes are kept as read and
// decoded on first use into premultiplied BGRA (cairo's ARGB32 layout on little-endian); the
// result is cached, and a bitmap that cannot be decoded yields no image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "swf/Character.h"

namespace swf {

struct DecodedImage {
    int width = 0;
    int height = 0;
    int stride = 0;                    // bytes per row, width * 4
    std::vector<std::uint8_t> pixels;  // premultiplied B, G, R, A; rows top-down
};

enum class BitmapFormat {
    Jpeg,          // DefineBits: JPEG data whose tables come from JPEGTables
    JpegComplete,  // DefineBitsJPEG2: JPEG, PNG or GIF data
    JpegAlpha,     // DefineBitsJPEG3/4: image data plus a zlib alpha plane
    Lossless,      // DefineBitsLossless: opaque
    LosslessAlpha  // DefineBitsLossless2: premultiplied alpha
};

// Largest image a bitmap may decode to, in pixels; bigger ones are refused before allocating.
constexpr std::size_t kMaxBitmapPixels = 64u * 1024 * 1024;

class BitmapCharacter : public Character {
  public:
    struct Source {
        BitmapFormat format = BitmapFormat::JpegComplete;
        std::vector<std::uint8_t> data;   // image bytes (lossless: the zlib data)
        std::vector<std::uint8_t> alpha;  // zlib alpha plane (JPEG3/4)
        std::shared_ptr<const std::vector<std::uint8_t>> jpegTables;  // DefineBits only
        std::uint8_t losslessFormat = 0;  // 3 colour-mapped, 4 15-bit, 5 24/32-bit
        std::uint16_t width = 0;          // lossless only; JPEG sizes come from the data
        std::uint16_t height = 0;
        std::uint16_t colorTableSize = 0;  // entries, lossless format 3
    };

    BitmapCharacter(std::uint16_t id, Source source) : Character(id), source_(std::move(source)) {}
    CharacterKind Kind() const override { return CharacterKind::Bitmap; }

    // Decoded pixels, or nullptr when the data cannot be decoded. Thread-safe; decodes once.
    const DecodedImage* Image() const;

    const Source& Data() const { return source_; }

  private:
    Source source_;
    mutable std::once_flag decoded_;
    mutable std::optional<DecodedImage> image_;
};

}  // namespace swf
