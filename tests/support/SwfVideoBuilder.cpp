/*
 * Runs the FFmpeg command-line tool to encode a test pattern into an FLV file, then walks the FLV
 * tags to pull out each video frame's payload and key-frame flag, so a test can hand those
 * payloads to the engine as VideoFrame tags. DecodeWithFfmpeg has FFmpeg decode that same FLV into
 * raw planes and cuts the output into equal frames, which gives the expected pixels.
 * EncodeTestClip must run first, because DecodeWithFfmpeg reads the file at the clip's flvPath.
 * The two tag-body functions only serialize fields through BitWriter.
 */
#include "support/SwfVideoBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tesmarin::test {

namespace {

// The command's output is discarded through a shell redirect. Any nonzero status from the shell,
// including when ffmpeg cannot be run, becomes a runtime_error that names the command.
void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

// Reads the whole file in binary mode into one buffer and throws if it cannot be opened.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads `bytes` bytes starting at `at`, most significant first, so 00 00 00 09 gives 9. b.at()
// throws std::out_of_range past the end instead of reading outside the buffer.
std::uint32_t BigEndian(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

}  // namespace

VideoClip EncodeTestClip(const std::string& folder, const std::string& encoder, int width,
                         int height, int count, int keyInterval) {
    VideoClip clip;
    clip.width = width;
    clip.height = height;
    clip.flvPath = folder + "/" + encoder + ".flv";
    // rate=10 sets the pattern's frame rate, -frames:v stops after `count` frames, -g sets the
    // key-frame interval and -flags +bitexact asks for reproducible output.
    Run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
        std::to_string(height) + ":rate=10 -frames:v " + std::to_string(count) + " -c:v " +
        encoder + " -g " + std::to_string(keyInterval) + " -flags +bitexact '" + clip.flvPath +
        "'");
    // FLV: a 9-byte header and a 4-byte back pointer, then tags of an 11-byte head, the data and
    // a back pointer. A video tag's data starts with the frame type and codec.
    const Bytes flv = ReadFile(clip.flvPath);
    // Bytes 5..8 of the header give the offset of the data. Adding the 4-byte back pointer lands
    // on the first tag, for example 9 + 4 = 13.
    std::size_t at = BigEndian(flv, 5, 4) + 4;
    // The loop stops when fewer than 11 bytes remain for a tag head. It also stops, just below,
    // when a tag's data would run past the end.
    while (at + 11 <= flv.size()) {
        const std::uint32_t type = flv[at];
        const std::uint32_t size = BigEndian(flv, at + 1, 3);
        const std::size_t data = at + 11;
        if (data + size > flv.size()) break;
        // Type 9 marks a video tag. A size of 1 or less leaves no frame bytes after the
        // frame-type/codec byte.
        if (type == 9 && size > 1) {
            // The high nibble of the first data byte is the frame type, and 1 means a key frame.
            clip.keyFrames.push_back((flv[data] >> 4) == 1);
            // Drops that first byte and keeps only the codec payload, which is what a VideoFrame
            // tag carries.
            clip.frames.emplace_back(flv.begin() + static_cast<std::ptrdiff_t>(data + 1),
                                     flv.begin() + static_cast<std::ptrdiff_t>(data + size));
        }
        // Skips the tag's data and the 4-byte back pointer that follows every tag.
        at = data + size + 4;
    }
    // A parse that lost or added frames, for example from a truncated file, fails here instead of
    // in the test.
    if (clip.frames.size() != static_cast<std::size_t>(count)) {
        throw std::runtime_error("unexpected frame count in " + clip.flvPath);
    }
    return clip;
}

std::vector<Bytes> DecodeWithFfmpeg(const VideoClip& clip, const std::string& pixelFormat) {
    // The raw output goes next to the FLV, with the pixel format added as the extension.
    const std::string raw = clip.flvPath + "." + pixelFormat;
    // The exact inverse DCT, as the reference player decodes.
    Run("ffmpeg -nostdin -y -idct faani -i '" + clip.flvPath + "' -f rawvideo -pix_fmt " +
        pixelFormat + " '" + raw + "'");
    const Bytes all = ReadFile(raw);
    const std::size_t pixels = static_cast<std::size_t>(clip.width) * clip.height;
    // yuv420p is a full luma plane plus two quarter-size chroma planes, so 16 x 8 gives 128 + 2 *
    // 32 = 192 bytes. Any other format is sized at 3 bytes per pixel, as bgr24 is.
    const std::size_t frameBytes =
        pixelFormat == "yuv420p" ? pixels + 2 * (pixels / 4) : pixels * 3;
    std::vector<Bytes> frames;
    // A trailing partial frame is dropped.
    for (std::size_t at = 0; at + frameBytes <= all.size(); at += frameBytes) {
        frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    }
    return frames;
}

Bytes DefineVideoStreamBody(std::uint16_t id, std::uint16_t frameCount, std::uint16_t width,
                            std::uint16_t height, std::uint8_t deblocking, bool smoothing,
                            std::uint8_t codec) {
    BitWriter w;
    w.U16(id);
    w.U16(frameCount);
    w.U16(width);
    w.U16(height);
    // These 4 + 3 + 1 bits, the zero bits then deblocking then smoothing, make up the flags byte
    // that comes before the codec id.
    w.UB(0, 4);
    w.UB(deblocking, 3);
    w.UB(smoothing ? 1 : 0, 1);
    w.U8(codec);
    return w.Take();
}

// The stream id and frame number come before the frame bytes, which are appended unchanged.
Bytes VideoFrameBody(std::uint16_t streamId, std::uint16_t frameNumber, const Bytes& data) {
    BitWriter w;
    w.U16(streamId);
    w.U16(frameNumber);
    w.Append(data);
    return w.Take();
}

}  // namespace tesmarin::test
