#include "swf/video/VideoStream.h"

#include <algorithm>

namespace swf {

std::optional<H263PictureHeader> ReadH263PictureHeader(std::span<const std::uint8_t> bytes) {
    // Start code, version, temporal reference, size (with an explicit width and height for two
    // of its values), picture type, deblocking flag, quantiser.
    BitReader r(bytes);
    if (r.UB(17) != 1) return std::nullopt;
    if (r.UB(5) > 1) return std::nullopt;
    r.UB(8);
    const std::uint32_t size = r.UB(3);
    if (size == 0) r.UB(16);
    if (size == 1) r.UB(32);
    H263PictureHeader header;
    header.intra = r.UB(2) == 0;
    header.deblocking = r.Flag();
    header.quantiser = static_cast<int>(r.UB(5));
    if (r.Failed() || header.quantiser == 0) return std::nullopt;
    return header;
}

namespace {

// Screen video: a frame stands alone when every block carries pixels; an empty block keeps
// the previous frame's. Version 2 blocks may also be coded against the previous frame.
bool ScreenVideoIsIntra(std::span<const std::uint8_t> bytes, bool version2) {
    BitReader r(bytes);
    const std::uint32_t blockWidth = (r.UB(4) + 1) * 16;
    const std::uint32_t width = r.UB(12);
    const std::uint32_t blockHeight = (r.UB(4) + 1) * 16;
    const std::uint32_t height = r.UB(12);
    if (r.Failed() || width == 0 || height == 0) return false;
    if (version2 && r.U8() != 0) return false;  // an I-frame image or a palette: not read here
    const std::uint32_t blocks =
        ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint16_t size = static_cast<std::uint16_t>(r.U8() << 8 | r.U8());
        if (r.Failed() || size == 0) return false;
        auto block = r.Bytes(size);
        // Bits 2..0 of a version 2 block's flags: differences, or a zlib dictionary taken
        // from another block.
        if (version2 && (block.empty() || (block[0] & 0x07) != 0)) return false;
    }
    return !r.Failed();
}

}  // namespace

bool IsKeyFrame(std::uint8_t codec, std::span<const std::uint8_t> bytes) {
    switch (static_cast<VideoCodec>(codec)) {
        case VideoCodec::SorensonH263:
            if (const auto header = ReadH263PictureHeader(bytes)) return header->intra;
            return false;
        case VideoCodec::ScreenVideo:
            return ScreenVideoIsIntra(bytes, false);
        case VideoCodec::ScreenVideo2:
            return ScreenVideoIsIntra(bytes, true);
        case VideoCodec::Vp6:
            // The top bit of the first byte is 0 for an intra frame.
            return !bytes.empty() && (bytes[0] & 0x80) == 0;
        case VideoCodec::Vp6Alpha:
            // After the 24-bit offset of the alpha data.
            return bytes.size() > 3 && (bytes[3] & 0x80) == 0;
    }
    return false;
}

bool VideoStreamCharacter::Decodable() const {
    return settings_.codec >= static_cast<std::uint8_t>(VideoCodec::SorensonH263) &&
           settings_.codec <= static_cast<std::uint8_t>(VideoCodec::ScreenVideo2);
}

std::optional<std::size_t> VideoStreamCharacter::FrameAt(std::uint16_t ratio) const {
    const auto after =
        std::upper_bound(frames_.begin(), frames_.end(), ratio,
                         [](std::uint16_t r, const VideoFrameData& f) { return r < f.number; });
    if (after == frames_.begin()) return std::nullopt;
    return static_cast<std::size_t>(after - frames_.begin()) - 1;
}

std::size_t VideoStreamCharacter::KeyFrameAtOrBefore(std::size_t index) const {
    if (frames_.empty()) return 0;
    for (std::size_t i = std::min(index, frames_.size() - 1); i > 0; --i) {
        if (frames_[i].key) return i;
    }
    return 0;
}

void VideoStreamCharacter::AddFrame(std::uint16_t number, std::span<const std::uint8_t> bytes) {
    const auto at =
        std::lower_bound(frames_.begin(), frames_.end(), number,
                         [](const VideoFrameData& f, std::uint16_t n) { return f.number < n; });
    if (at != frames_.end() && at->number == number) return;
    VideoFrameData frame;
    frame.number = number;
    frame.key = IsKeyFrame(settings_.codec, bytes);
    frame.bytes.assign(bytes.begin(), bytes.end());
    frames_.insert(at, std::move(frame));
}

std::shared_ptr<VideoStreamCharacter> ParseDefineVideoStream(BitReader& body) {
    const std::uint16_t id = body.U16();
    VideoStreamCharacter::Settings s;
    s.frameCount = body.U16();
    s.width = body.U16();
    s.height = body.U16();
    body.UB(4);  // reserved
    const std::uint32_t deblocking = body.UB(3);
    s.deblocking = deblocking == 0   ? Deblocking::FromFrame
                   : deblocking == 1 ? Deblocking::Off
                                     : Deblocking::On;
    s.smoothing = body.Flag();
    s.codec = body.U8();
    if (body.Failed()) return nullptr;
    return std::make_shared<VideoStreamCharacter>(id, s);
}

}  // namespace swf
