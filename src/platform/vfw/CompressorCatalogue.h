// The video compressors this platform offers, each backed by a libavcodec encoder. A compressor
// is installed when its encoder is present in the libavcodec the program runs with; installed
// compressors are numbered from 0 in catalogue order.
#pragma once

#include <cstddef>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/vfw/Vfw.h"

struct AVCodec;

namespace vfw {

// How the 0 to 10000 quality of the AVI services drives the encoder's own quality scale.
enum class QualityScale {
    None,        // lossless or no quality control: quality has no effect
    Quantiser,   // fixed quantiser per frame (lower is better)
    RateFactor,  // x264's constant rate factor (lower is better)
};

// How the encoder is told the longest distance between key frames.
enum class KeyFrameControl {
    None,         // every frame is a key frame
    GopSize,      // group-of-pictures size
    MinInterval,  // the encoder takes its interval from keyint_min
    GapLength,    // keyint_min holds the number of frames between two key frames
};

// Encoder values at quality 0, at the middle of the scale (5000, also used for "default"), and
// at 10000; qualities in between are interpolated linearly within each half.
struct QualityAnchors {
    double worst = 0;
    double middle = 0;
    double best = 0;
};

struct CompressorEntry {
    FOURCC code;
    const char* name;  // at most 16 characters
    const char* description;
    const char* encoder;  // libavcodec encoder name
    // Encoder input formats wanted, best first: lossless ones where the codec is lossless, the
    // 4:2:0 ones players expect where it is not.
    std::vector<AVPixelFormat> pixelFormats;
    QualityScale quality;
    QualityAnchors anchors;
    KeyFrameControl keyFrames;
    bool bitRate;                      // takes a target bit rate instead of a quality
    std::vector<const char*> presets;  // the encoder's speed presets, fastest first
};

struct InstalledCompressor {
    const CompressorEntry* entry;
    const AVCodec* codec;
    AVPixelFormat pixelFormat;  // what input frames are converted to
};

// Installed compressors, numbered from 0; looked up once, on first use.
const std::vector<InstalledCompressor>& InstalledCompressors();

// The installed compressor with this handler code: an exact match first, else one whose code
// differs only in case. Null when there is none.
const InstalledCompressor* FindCompressor(FOURCC code);

// Whether the compressor has settings a user can choose in a dialog.
bool HasSettings(const CompressorEntry& entry);

// VIDCF_* flags describing what the compressor can do.
DWORD CapabilityFlags(const CompressorEntry& entry);

// The compressor's information record (dwSize 568).
ICINFO InfoOf(const InstalledCompressor& compressor);

// Pixel format of an uncompressed device-independent bitmap with this bit count as the
// compressors take it (8 palettised, 16 as 5-5-5, 24, 32 with an unused fourth byte), or
// AV_PIX_FMT_NONE for bit counts they do not take.
AVPixelFormat DibPixelFormat(int bitCount);

// Bytes of one frame of this format: rows padded to 4 bytes. 0 when it does not fit a LONG.
std::size_t DibImageSize(const BITMAPINFOHEADER& header);

// Whether the compressor can compress frames in format `in` (and produce `out`, when given):
// an uncompressed bitmap of a bit count it takes and of a size its encoder really accepts
// (tried by opening the encoder once per size; the answer is kept). ICERR_OK, ICERR_BADFORMAT,
// or ICERR_BADPARAM without an input format.
LRESULT QueryCompress(const InstalledCompressor& compressor, const BITMAPINFOHEADER* in,
                      const BITMAPINFOHEADER* out);

}  // namespace vfw
