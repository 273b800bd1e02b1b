// Video clips for tests and the sample movie: frames encoded by the FFmpeg command from its
// test pattern, the SWF tags that carry them, and FFmpeg's own decoding of the same frames as an
// expectation that owes nothing to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

struct VideoClip {
    int width = 0, height = 0;
    std::vector<Bytes> frames;    // each frame's bytes as a VideoFrame tag carries them
    std::vector<bool> keyFrames;  // as the FLV container marks them
    std::string flvPath;          // the same frames in an FLV file
};

// Encodes `count` frames of FFmpeg's test pattern with `encoder` ("flv" for Sorenson H.263,
// "flashsv", "flashsv2"), a key frame every `keyInterval` frames, into `folder`. Throws
// std::runtime_error when FFmpeg fails.
VideoClip EncodeTestClip(const std::string& folder, const std::string& encoder, int width,
                         int height, int count, int keyInterval);

// Every frame of the clip's FLV file decoded by FFmpeg into `pixelFormat` ("yuv420p", "bgr24"),
// each frame's planes one after another.
std::vector<Bytes> DecodeWithFfmpeg(const VideoClip& clip, const std::string& pixelFormat);

// DefineVideoStream. deblocking: 0 from the frames, 1 off, 2.. on.
Bytes DefineVideoStreamBody(std::uint16_t id, std::uint16_t frameCount, std::uint16_t width,
                            std::uint16_t height, std::uint8_t deblocking, bool smoothing,
                            std::uint8_t codec);
Bytes VideoFrameBody(std::uint16_t streamId, std::uint16_t frameNumber, const Bytes& data);

constexpr std::uint16_t kDefineVideoStreamTag = 60;
constexpr std::uint16_t kVideoFrameTag = 61;

}  // namespace tesmarin::test
