/*
 * Turns a bitmap tag's body into a BitmapCharacter without decoding it. The tag code picks the
 * format, the fixed header fields are read, and the remaining bytes are copied so the character
 * outlives the reader's buffer. A failed read, or a tag code that IsBitmapTag rejects, gives
 * nullptr.
 */
#include "swf/BitmapTags.h"

#include "swf/BitmapCharacter.h"
#include "swf/TagReader.h"

namespace swf {

bool IsBitmapTag(std::uint16_t tagCode) {
    switch (tagCode) {
        case tag::DefineBits:
        case tag::DefineBitsJpeg2:
        case tag::DefineBitsJpeg3:
        case tag::DefineBitsJpeg4:
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2:
            return true;
        default:
            return false;
    }
}

CharacterPtr ParseBitmapTag(std::uint16_t tagCode, BitReader& body,
                            std::shared_ptr<const std::vector<std::uint8_t>> jpegTables) {
    BitmapCharacter::Source source;
    const std::uint16_t id = body.U16();
    auto copy = [](std::span<const std::uint8_t> bytes) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    switch (tagCode) {
        case tag::DefineBits:
            source.format = BitmapFormat::Jpeg;
            // Only DefineBits keeps the shared JPEGTables bytes; the other formats ignore
            // jpegTables.
            source.jpegTables = std::move(jpegTables);
            source.data = copy(body.Rest());
            break;
        case tag::DefineBitsJpeg2:
            source.format = BitmapFormat::JpegComplete;
            source.data = copy(body.Rest());
            break;
        case tag::DefineBitsJpeg3:
        case tag::DefineBitsJpeg4: {
            source.format = BitmapFormat::JpegAlpha;
            // The offset counts the image bytes that follow the header; everything after them is
            // the alpha plane.
            const std::uint32_t alphaOffset = body.U32();
            if (tagCode == tag::DefineBitsJpeg4) body.U16();  // deblocking strength
            if (body.Failed()) return nullptr;
            // An offset past the end leaves the image without an alpha plane.
            source.data = copy(body.Bytes(std::min<std::size_t>(alphaOffset, body.Remaining())));
            source.alpha = copy(body.Rest());
            break;
        }
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2:
            source.format = tagCode == tag::DefineBitsLossless ? BitmapFormat::Lossless
                                                               : BitmapFormat::LosslessAlpha;
            source.losslessFormat = body.U8();
            source.width = body.U16();
            source.height = body.U16();
            // The stored byte is the entry count minus one, so 255 means 256 entries.
            if (source.losslessFormat == 3) source.colorTableSize = body.U8() + 1;
            if (body.Failed()) return nullptr;
            source.data = copy(body.Rest());
            break;
        default:
            return nullptr;
    }
    if (body.Failed()) return nullptr;
    return std::make_shared<BitmapCharacter>(id, std::move(source));
}

}  // namespace swf
