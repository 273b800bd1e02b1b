// The tag stream of a movie or sprite: RECORDHEADER (short or long) followed by the body. A
// body that claims to run past its parent is clamped to what the parent holds.
#pragma once

#include <cstdint>
#include <optional>

#include "swf/BitReader.h"

namespace swf {

namespace tag {
constexpr std::uint16_t End = 0, ShowFrame = 1, DefineShape = 2, PlaceObject = 4, RemoveObject = 5,
                        DefineBits = 6, DefineButton = 7, JpegTables = 8, SetBackgroundColor = 9,
                        DefineFont = 10, DefineText = 11, DoAction = 12, DefineFontInfo = 13,
                        DefineSound = 14, StartSound = 15, SoundStreamHead = 18,
                        SoundStreamBlock = 19, DefineBitsLossless = 20, DefineBitsJpeg2 = 21,
                        DefineShape2 = 22, Protect = 24, PlaceObject2 = 26, RemoveObject2 = 28,
                        DefineShape3 = 32, DefineText2 = 33, DefineButton2 = 34,
                        DefineBitsJpeg3 = 35, DefineBitsLossless2 = 36, DefineEditText = 37,
                        DefineSprite = 39, FrameLabel = 43, SoundStreamHead2 = 45,
                        DefineMorphShape = 46, DefineFont2 = 48, DefineVideoStream = 60,
                        DefineFontInfo2 = 62, PlaceObject3 = 70, DefineFont3 = 75, StartSound2 = 89,
                        DefineShape4 = 83, DefineMorphShape2 = 84, DefineBitsJpeg4 = 90,
                        ExportAssets = 56, DoInitAction = 59, ScriptLimits = 65;
constexpr std::uint16_t FreeCharacter = 3;
constexpr std::uint16_t VideoFrame = 61;
constexpr std::uint16_t DefineScalingGrid = 78;
constexpr std::uint16_t CsmTextSettings = 74;
}  // namespace tag

struct TagRecord {
    std::uint16_t code = 0;
    BitReader body;
    bool truncated = false;  // the stored length ran past the parent
};

// The next tag, or nothing when the stream holds no complete tag header.
inline std::optional<TagRecord> NextTag(BitReader& stream) {
    if (stream.Remaining() < 2) return std::nullopt;
    const std::uint16_t codeAndLength = stream.U16();
    std::size_t length = codeAndLength & 0x3F;
    if (length == 0x3F) {
        if (stream.Remaining() < 4) return std::nullopt;
        length = stream.U32();
    }
    TagRecord record;
    record.code = static_cast<std::uint16_t>(codeAndLength >> 6);
    record.truncated = length > stream.Remaining();
    record.body = stream.Sub(std::min(length, stream.Remaining()));
    return record;
}

}  // namespace swf
