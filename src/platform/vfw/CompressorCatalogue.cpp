/*
 * Holds a fixed table of compressors, each tied to a libavcodec encoder, and derives from it the
 * installed list: entries whose encoder is present and that accept a pixel format libswscale can
 * produce. The installed list is built once on first use and only read afterwards; lookups,
 * information records and capability flags all read from it. Format queries first check an
 * uncompressed bitmap header, then ask the encoder itself whether it opens at that size, and each
 * answer is kept in a cache shared by all threads.
 */
#include "platform/vfw/CompressorCatalogue.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace vfw {
namespace {

// Entry order decides both the installed numbering and which compressor ICLocate tries first. The
// anchors give the encoder values at quality 0, 5000 and 10000; Cinepak's quantiser, for example,
// runs 31, 2, 1.
const std::vector<CompressorEntry>& Catalogue() {
    static const std::vector<CompressorEntry> entries = {
        {mmioFOURCC('c', 'v', 'i', 'd'),
         "Cinepak",
         "Cinepak video codec",
         "cinepak",
         {AV_PIX_FMT_RGB24},
         QualityScale::Quantiser,
         {31, 2, 1},
         KeyFrameControl::GopSize,
         false,
         {}},
        {mmioFOURCC('M', 'S', 'V', 'C'),
         "MS Video 1",
         "Microsoft Video 1",
         "msvideo1",
         {AV_PIX_FMT_RGB555LE},
         QualityScale::None,
         {},
         KeyFrameControl::GapLength,
         false,
         {}},
        {mmioFOURCC('M', 'J', 'P', 'G'),
         "Motion JPEG",
         "Motion JPEG: every frame a JPEG picture",
         "mjpeg",
         {AV_PIX_FMT_YUVJ420P},
         QualityScale::Quantiser,
         {31, 5, 2},
         KeyFrameControl::None,
         true,
         {}},
        {mmioFOURCC('F', 'M', 'P', '4'),
         "MPEG-4 Part 2",
         "MPEG-4 Part 2 video (FFmpeg)",
         "mpeg4",
         {AV_PIX_FMT_YUV420P},
         QualityScale::Quantiser,
         {31, 5, 2},
         KeyFrameControl::GopSize,
         true,
         {}},
        {mmioFOURCC('X', 'V', 'I', 'D'),
         "Xvid MPEG-4",
         "MPEG-4 Part 2 video (Xvid)",
         "libxvid",
         {AV_PIX_FMT_YUV420P},
         QualityScale::Quantiser,
         {31, 5, 2},
         KeyFrameControl::GopSize,
         true,
         {}},
        {mmioFOURCC('H', '2', '6', '4'),
         "x264 H.264",
         "H.264 / AVC video (x264)",
         "libx264",
         {AV_PIX_FMT_YUV420P},
         QualityScale::RateFactor,
         {51, 23, 10},
         KeyFrameControl::GopSize,
         true,
         {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower",
          "veryslow"}},
        {mmioFOURCC('F', 'F', 'V', '1'),
         "FFV1",
         "FFV1 lossless video",
         "ffv1",
         {AV_PIX_FMT_BGR0},
         QualityScale::None,
         {},
         KeyFrameControl::GopSize,
         false,
         {}},
        {mmioFOURCC('H', 'F', 'Y', 'U'),
         "Huffyuv",
         "Huffyuv lossless video",
         "huffyuv",
         {AV_PIX_FMT_RGB24, AV_PIX_FMT_BGRA},
         QualityScale::None,
         {},
         KeyFrameControl::None,
         false,
         {}},
        {mmioFOURCC('U', 'L', 'R', 'G'),
         "Ut Video RGB",
         "Ut Video lossless RGB",
         "utvideo",
         {AV_PIX_FMT_GBRP},
         QualityScale::None,
         {},
         KeyFrameControl::None,
         false,
         {}},
        {mmioFOURCC('M', 'A', 'G', 'Y'),
         "MagicYUV",
         "MagicYUV lossless video",
         "magicyuv",
         {AV_PIX_FMT_GBRP},
         QualityScale::None,
         {},
         KeyFrameControl::None,
         false,
         {}},
        {mmioFOURCC('Z', 'M', 'B', 'V'),
         "ZMBV",
         "Zip Motion Blocks Video",
         "zmbv",
         {AV_PIX_FMT_BGR0},
         QualityScale::None,
         {},
         KeyFrameControl::MinInterval,
         false,
         {}},
        {mmioFOURCC('M', 'P', 'N', 'G'),
         "PNG",
         "PNG pictures (lossless)",
         "png",
         {AV_PIX_FMT_RGB24},
         QualityScale::None,
         {},
         KeyFrameControl::None,
         false,
         {}},
    };
    return entries;
}

bool EncoderLists(const AVCodec* codec, AVPixelFormat format) {
    // An encoder that publishes no format list counts as listing nothing, so its entry is never
    // installed.
    if (codec->pix_fmts == nullptr) return false;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == format) return true;
    return false;
}

std::vector<InstalledCompressor> LookUpInstalled() {
    // Encoders print statistics and notices on stderr by default; every failure reaches the
    // caller as a result code, so only real errors are worth printing.
    av_log_set_level(AV_LOG_ERROR);
    std::vector<InstalledCompressor> installed;
    for (const CompressorEntry& entry : Catalogue()) {
        // An encoder missing from the linked libavcodec skips its entry, which moves the installed
        // indices of all later entries down.
        const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoder);
        if (codec == nullptr) continue;
        // Picks the first wanted format that the encoder lists and libswscale can convert into, so
        // Huffyuv gets RGB24 unless only BGRA qualifies.
        auto format = std::find_if(
            entry.pixelFormats.begin(), entry.pixelFormats.end(),
            [&](AVPixelFormat f) { return EncoderLists(codec, f) && sws_isSupportedOutput(f); });
        if (format == entry.pixelFormats.end()) continue;
        // The entry pointer refers into the static catalogue, so it outlives the installed list.
        installed.push_back({&entry, codec, *format});
    }
    return installed;
}

FOURCC LowerCase(FOURCC code) {
    FOURCC lower = 0;
    // Each of the four bytes is lowercased on its own, so 'XVID' becomes 'xvid' and bytes that are
    // not letters pass through unchanged.
    for (int shift = 0; shift < 32; shift += 8)
        lower |= static_cast<FOURCC>(std::tolower(static_cast<int>(code >> shift & 0xFF))) << shift;
    return lower;
}

void CopyText(WCHAR* target, std::size_t capacity, const std::string& text) {
    // Room is kept for a terminator, and each byte is widened as unsigned char so bytes above 127
    // keep their value; the zero fill also clears whatever the array held before.
    std::size_t n = std::min(capacity - 1, text.size());
    for (std::size_t i = 0; i < n; ++i) target[i] = static_cast<unsigned char>(text[i]);
    std::fill(target + n, target + capacity, u'\0');
}

// Some encoders refuse sizes (odd or not a multiple of 4, too large) only when opened, so the
// answer comes from opening the encoder itself, once per size.
bool EncoderTakesSize(const InstalledCompressor& compressor, int width, int height) {
    // The cache is keyed by entry and exact size, and the lock is held during the probe, so each
    // key is opened at most once and probes run one at a time.
    static std::mutex lock;
    static std::map<std::tuple<const CompressorEntry*, int, int>, bool> answers;
    std::lock_guard guard(lock);
    auto key = std::make_tuple(compressor.entry, width, height);
    if (auto known = answers.find(key); known != answers.end()) return known->second;

    AVCodecContext* context = avcodec_alloc_context3(compressor.codec);
    bool takes = false;
    if (context != nullptr) {
        context->width = width;
        context->height = height;
        context->pix_fmt = compressor.pixelFormat;
        // Encoders refuse to open without a time base, and any valid one serves for a size probe.
        context->time_base = {1, 25};
        // A single thread keeps the probe from starting worker threads that it would destroy at
        // once.
        context->thread_count = 1;
        // A refusal is an answer here, not an error worth reporting.
        context->log_level_offset = AV_LOG_TRACE;
        takes = avcodec_open2(context, compressor.codec, nullptr) >= 0;
        avcodec_free_context(&context);
    }
    // A failed context allocation is cached as a refusal too.
    answers.emplace(key, takes);
    return takes;
}

}  // namespace

const std::vector<InstalledCompressor>& InstalledCompressors() {
    // Built on the first call; a function-local static is initialised only once even when several
    // threads call at the same moment.
    static const std::vector<InstalledCompressor> installed = LookUpInstalled();
    return installed;
}

const InstalledCompressor* FindCompressor(FOURCC code) {
    const auto& installed = InstalledCompressors();
    // Two passes let an exact code win over a case variant, so 'xvid' finds XVID only in the
    // second pass.
    for (const InstalledCompressor& c : installed)
        if (c.entry->code == code) return &c;
    for (const InstalledCompressor& c : installed)
        if (LowerCase(c.entry->code) == LowerCase(code)) return &c;
    return nullptr;
}

bool HasSettings(const CompressorEntry& entry) {
    // A list of presets alone is enough to need a dialog.
    return entry.quality != QualityScale::None || entry.keyFrames != KeyFrameControl::None ||
           entry.bitRate || !entry.presets.empty();
}

DWORD CapabilityFlags(const CompressorEntry& entry) {
    DWORD flags = 0;
    if (entry.quality != QualityScale::None) flags |= VIDCF_QUALITY;
    if (entry.bitRate) flags |= VIDCF_CRUNCH;
    // Key-frame control means the encoder predicts between frames, which is why the temporal flags
    // are set.
    if (entry.keyFrames != KeyFrameControl::None) flags |= VIDCF_TEMPORAL | VIDCF_COMPRESSFRAMES;
    return flags;
}

ICINFO InfoOf(const InstalledCompressor& compressor) {
    ICINFO info{};
    info.dwSize = sizeof(ICINFO);
    info.fccType = ICTYPE_VIDEO;
    info.fccHandler = compressor.entry->code;
    info.dwFlags = CapabilityFlags(*compressor.entry);
    // The version reported is that of the linked libavcodec.
    info.dwVersion = avcodec_version();
    info.dwVersionICM = ICVERSION;
    CopyText(info.szName, std::size(info.szName), compressor.entry->name);
    CopyText(info.szDescription, std::size(info.szDescription), compressor.entry->description);
    // The driver field names the encoder, as in "libavcodec libx264", cut to the field's size.
    CopyText(info.szDriver, std::size(info.szDriver),
             std::string("libavcodec ") + compressor.entry->encoder);
    return info;
}

AVPixelFormat DibPixelFormat(int bitCount) {
    switch (bitCount) {
        case 8:
            return AV_PIX_FMT_PAL8;
        case 16:
            // 16-bit bitmaps are read as 5-5-5, not 5-6-5.
            return AV_PIX_FMT_RGB555LE;
        case 24:
            return AV_PIX_FMT_BGR24;
        case 32:
            // The fourth byte of a 32-bit pixel is ignored instead of being read as alpha.
            return AV_PIX_FMT_BGR0;
        default:
            return AV_PIX_FMT_NONE;
    }
}

std::size_t DibImageSize(const BITMAPINFOHEADER& header) {
    // INT_MIN is refused because negating it below would overflow.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT_MIN ||
        header.biBitCount == 0)
        return 0;
    // Bits per row are rounded up to whole 32-bit words: width 3 at 24 bits gives (72+31)/32 = 3
    // words, which is 12 bytes.
    auto rowBytes = (static_cast<std::uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    auto height =
        static_cast<std::uint64_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    std::uint64_t size = rowBytes * height;
    // 64-bit arithmetic lets an oversized product be detected instead of wrapping around.
    return size > static_cast<std::uint64_t>(INT32_MAX) ? 0 : static_cast<std::size_t>(size);
}

LRESULT QueryCompress(const InstalledCompressor& compressor, const BITMAPINFOHEADER* in,
                      const BITMAPINFOHEADER* out) {
    if (in == nullptr) return ICERR_BADPARAM;
    // Only uncompressed, single-plane input with at least a full header is accepted.
    if (in->biSize < sizeof(BITMAPINFOHEADER) || in->biPlanes != 1 || in->biCompression != BI_RGB)
        return ICERR_BADFORMAT;
    AVPixelFormat source = DibPixelFormat(in->biBitCount);
    if (source == AV_PIX_FMT_NONE || !sws_isSupportedInput(source)) return ICERR_BADFORMAT;
    // A palette with more entries than 8 bits can index is refused.
    if (in->biBitCount == 8 && in->biClrUsed > 256) return ICERR_BADFORMAT;
    if (DibImageSize(*in) == 0) return ICERR_BADFORMAT;
    int width = in->biWidth;
    int height = in->biHeight < 0 ? -in->biHeight : in->biHeight;
    // An output format, when given, must name this compressor in any letter case and match the
    // input's width and height, with either sign of height.
    if (out != nullptr &&
        (LowerCase(out->biCompression) != LowerCase(compressor.entry->code) ||
         out->biWidth != width || (out->biHeight != height && out->biHeight != -height)))
        return ICERR_BADFORMAT;
    // The size probe comes last because it may open the encoder, while the format checks above it
    // are cheap.
    return EncoderTakesSize(compressor, width, height) ? ICERR_OK : ICERR_BADFORMAT;
}

}  // namespace vfw
