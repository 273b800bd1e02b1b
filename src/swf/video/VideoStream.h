// Embedded video (DefineVideoStream and its VideoFrame tags): the stream's settings and every
// frame's encoded bytes, in frame-number order. A placement's ratio names the frame it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "swf/BitReader.h"
#include "swf/Character.h"

namespace swf {

enum class VideoCodec : std::uint8_t {
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6
};

// What the stream asks of the player's deblocking filter.
enum class Deblocking : std::uint8_t {
    FromFrame = 0,  // each H.263 frame's own header decides
    Off = 1,
    On = 2  // levels 2..5 in the file; the finer VP6 post filters are drawn as plain decoding
};

struct VideoFrameData {
    std::uint16_t number = 0;
    bool key = false;  // decodable without earlier frames
    std::vector<std::uint8_t> bytes;
};

class VideoStreamCharacter : public Character {
  public:
    struct Settings {
        std::uint16_t frameCount = 0;  // as declared; the frames present decide
        std::uint16_t width = 0;       // the box the pictures are drawn into, in pixels
        std::uint16_t height = 0;
        Deblocking deblocking = Deblocking::FromFrame;
        bool smoothing = false;
        std::uint8_t codec = 0;  // VideoCodec; other values are kept and drawn as nothing
    };

    VideoStreamCharacter(std::uint16_t id, Settings settings)
        : Character(id), settings_(settings) {}
    CharacterKind Kind() const override { return CharacterKind::Video; }

    const Settings& GetSettings() const { return settings_; }
    bool Decodable() const;
    const std::vector<VideoFrameData>& Frames() const { return frames_; }

    // Index of the frame shown at `ratio`: the one numbered `ratio`, or the latest before it.
    std::optional<std::size_t> FrameAt(std::uint16_t ratio) const;
    // Index of the latest key frame at or before `index`; the first frame when none is.
    std::size_t KeyFrameAtOrBefore(std::size_t index) const;

    // While the movie is read: one VideoFrame tag. A second frame with the same number is
    // ignored, as the first one is what a player streaming the file would have shown.
    void AddFrame(std::uint16_t number, std::span<const std::uint8_t> bytes);

  private:
    Settings settings_;
    std::vector<VideoFrameData> frames_;
};

// DefineVideoStream; nothing when the tag is cut short.
std::shared_ptr<VideoStreamCharacter> ParseDefineVideoStream(BitReader& body);

struct H263PictureHeader {
    bool intra = false;
    bool deblocking = false;  // the encoder asks for the deblocking filter
    int quantiser = 1;        // 1..31
};
// The head of a Sorenson H.263 frame; nothing when it is not one.
std::optional<H263PictureHeader> ReadH263PictureHeader(std::span<const std::uint8_t> bytes);

// Whether an encoded frame of `codec` stands alone (an intra frame). Damaged headers say no.
bool IsKeyFrame(std::uint8_t codec, std::span<const std::uint8_t> bytes);

}  // namespace swf
