// Decoders behind BitmapCharacter: every one returns premultiplied BGRA rows, or nothing for
// data it cannot decode, and checks the image size before allocating for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "swf/BitmapCharacter.h"

namespace swf {

// An allocation of width x height pixels is allowed.
bool ImageSizeAllowed(std::uint64_t width, std::uint64_t height);
// A fully transparent image of the given size, or nothing when the size is not allowed.
std::optional<DecodedImage> BlankImage(int width, int height);

// JPEG data as movies store it: optional separate tables (JPEGTables) and the erroneous
// EOI+SOI pairs some encoders put before the image.
std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> data,
                                       std::span<const std::uint8_t> tables);
std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> data);
std::optional<DecodedImage> DecodeGif(std::span<const std::uint8_t> data);
std::optional<DecodedImage> DecodeLossless(const BitmapCharacter::Source& source);

// JPEG data with the stray EOI+SOI markers removed and the tables merged in front; what
// libjpeg can read.
std::vector<std::uint8_t> CleanJpegStream(std::span<const std::uint8_t> data,
                                          std::span<const std::uint8_t> tables);

}  // namespace swf
