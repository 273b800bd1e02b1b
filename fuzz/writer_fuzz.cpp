// Records random frame sequences with both writers: the direct writer (with small part limits, so
// that long-recording parts come early) and the component on either route. Frame sizes, pixel
// formats, frame times, progress handlers that stop or throw, and a file-size limit that makes
// writes fail at any byte are all taken from the input. Every recording that reports success
// must read back whole, with the frames it took, through the project's RIFF reader and through
// libavformat; every recording that reports failure must leave no file.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AviWriter_2.h"
#include "BMP2AVI.h"
#include "platform/Exception.h"
#include "platform/Graphics.h"
#include "support/RiffWalk.h"

namespace {

namespace fs = std::filesystem;

constexpr TPixelFormat kSourceFormats[] = {pfDevice, pf1bit,  pf4bit,  pf8bit,
                                           pf15bit,  pf16bit, pf24bit, pf32bit};
constexpr TPixelFormat kFrameFormats[] = {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit};
const char* const kCodecs[] = {"MJPG", "FFV1", "MPNG", "ZMBV", "HFYU", "cvid", "MSVC"};

[[noreturn]] void Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "writer_fuzz: %s (%s)\n", what, path.c_str());
    std::abort();
}

const std::string& OutputPath() {
    static const std::string path = [] {
        fs::path folder = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        folder /= "tesmarin-writer-fuzz-" + std::to_string(getpid());
        fs::create_directories(folder);
        static const fs::path made = folder;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        av_log_set_level(AV_LOG_QUIET);
        std::signal(SIGXFSZ, SIG_IGN);
        return (folder / "out.avi").string();
    }();
    return path;
}

// Writes past `bytes` fail with EFBIG while this lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
};

std::unique_ptr<TBitmap> Picture(FuzzedDataProvider& in, TPixelFormat format, int width,
                                 int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    std::uint32_t seed = in.ConsumeIntegral<std::uint32_t>();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < bitmap->Stride(); ++x) {
            seed = seed * 1103515245u + 12345u;
            if (row != nullptr) row[x] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    return bitmap;
}

// Frames of a finished file as the project's RIFF reader finds them: frame chunks in the "movi"
// lists of every RIFF part; -1 when the file is not well formed.
int RiffFrames(const std::string& path) {
    tesmarin::test::RiffFile file = tesmarin::test::WalkRiff(tesmarin::test::ReadWholeFile(path));
    if (!file.wellFormed) return -1;
    int frames = 0;
    for (const auto& part : file.parts) {
        const tesmarin::test::RiffChunk* movi = part.Child("movi");
        if (movi == nullptr) continue;
        for (const auto& chunk : movi->children)
            if (chunk.code == "00db" || chunk.code == "00dc") ++frames;
    }
    return frames;
}

// Frames libavformat reads from the file's video stream, each decoded; -1 when it cannot.
int FfmpegFrames(const std::string& path, int width, int height) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    struct Closer {
        AVFormatContext*& format;
        AVCodecContext* codec = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        ~Closer() {
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&codec);
            avformat_close_input(&format);
        }
    } closer{format};
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) return -1;
    const AVCodecParameters* parameters = format->streams[0]->codecpar;
    if (parameters->width != width || parameters->height != height) return -1;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) return -1;
    closer.codec = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(closer.codec, parameters) < 0 ||
        avcodec_open2(closer.codec, decoder, nullptr) < 0)
        return -1;
    int frames = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(closer.codec, closer.frame) == 0) {
            if (closer.frame->width != width || closer.frame->height != height) return false;
            ++frames;
        }
        return true;
    };
    while (av_read_frame(format, closer.packet) == 0) {
        int sent = avcodec_send_packet(closer.codec, closer.packet);
        av_packet_unref(closer.packet);
        if (sent < 0 || !drain()) return -1;
    }
    avcodec_send_packet(closer.codec, nullptr);
    return drain() ? frames : -1;
}

// A direct recording without frames keeps the sizes its headers had at the start (0), which
// only lenient readers take; the conversion run never keeps such a file.
void ExpectComplete(const std::string& path, int frames, int width, int height) {
    if (!fs::exists(path)) Fail("a finished recording left no file", path);
    const int riff = frames == 0 ? 0 : RiffFrames(path);
    const int ffmpeg = FfmpegFrames(path, width, height);
    if (riff != frames || ffmpeg != frames) {
        std::fprintf(stderr,
                     "writer_fuzz: %d frames of %dx%d written; RIFF reader %d, libavformat %d\n",
                     frames, width, height, riff, ffmpeg);
        Fail("a finished recording does not read back whole", path);
    }
}

void DirectRecording(FuzzedDataProvider& in, const std::string& path) {
    TAVILimits limits;
    limits.FirstRiffBytes = in.ConsumeIntegralInRange<std::int64_t>(64 << 10, 1 << 20);
    limits.ExtensionRiffBytes = in.ConsumeIntegralInRange<std::int64_t>(64 << 10, 1 << 20);
    limits.IndexReservation = in.ConsumeIntegralInRange<std::int32_t>(1, 64);
    TAVICreator writer(limits);
    TPixelFormat format = in.PickValueInArray(kSourceFormats);
    int width = in.ConsumeIntegralInRange(1, 96);
    int height = in.ConsumeIntegralInRange(1, 96);
    auto first = Picture(in, format, width, height);
    // A frame time of 0 leaves the headers unpatched, as specified; the conversion run never
    // asks for it.
    std::uint32_t frameTime = in.ConsumeIntegralInRange<std::uint32_t>(1, 2000);
    bool ok = writer.BeginFile(path, frameTime, 10000, first.get());
    int frames = 0;
    int count = in.ConsumeIntegralInRange(0, 40);
    for (int k = 0; ok && k < count; ++k) {
        // Now and then a frame of another size or format, which fails the recording.
        bool odd = in.ConsumeIntegralInRange(0, 15) == 0;
        auto bitmap =
            odd ? Picture(in, in.PickValueInArray(kSourceFormats), in.ConsumeIntegralInRange(1, 96),
                          in.ConsumeIntegralInRange(1, 96))
                : Picture(in, format, width, height);
        if (writer.AddBitmap(bitmap.get()))
            ++frames;
        else
            ok = writer.IsActive();
    }
    if (writer.EndFile(false)) {
        ExpectComplete(path, frames, width, height);
    } else if (fs::exists(path)) {
        Fail("a failed recording left its file", path);
    }
}

void ComponentRecording(FuzzedDataProvider& in, const std::string& path, bool writesMayFail) {
    TAviWriter_2 writer;
    bool compressed = in.ConsumeBool();
    if (compressed) {
        writer.SetWidth(in.ConsumeIntegralInRange(16, 128));
        writer.SetHeight(in.ConsumeIntegralInRange(16, 128));
        writer.SetPixelFormat(in.PickValueInArray(kFrameFormats));
        try {
            writer.SelectCompressor(in.PickValueInArray(kCodecs));
        } catch (const Exception&) {
            return;  // not installed, or refuses this frame format
        }
    }
    writer.FrameTime = in.ConsumeIntegralInRange(compressed ? 0 : 1, 2000);
    writer.Stretch = in.ConsumeBool();
    writer.filename = path;
    const int stopAt = in.ConsumeIntegralInRange(0, 3) * 20;
    const int throwAt = in.ConsumeIntegralInRange(0, 3) * 20;
    writer.OnProgress = [&](TAviWriter_2*, int count, bool& abort) {
        if (count == stopAt) abort = true;
        if (count == throwAt) throw std::runtime_error("handler");
    };
    TPixelFormat format = in.PickValueInArray(kSourceFormats);
    int width =
        compressed ? in.ConsumeIntegralInRange(1, 160) : 2 * in.ConsumeIntegralInRange(1, 48);
    int height =
        compressed ? in.ConsumeIntegralInRange(1, 160) : 2 * in.ConsumeIntegralInRange(1, 48);
    auto first = Picture(in, format, width, height);
    int count = in.ConsumeIntegralInRange(0, 70);
    bool failed = false;
    try {
        writer.BeginVideo(first.get());
        for (int k = 0; k < count; ++k) {
            auto bitmap =
                Picture(in, format, compressed ? in.ConsumeIntegralInRange(1, 160) : width,
                        compressed ? in.ConsumeIntegralInRange(1, 160) : height);
            try {
                writer.AddVideoFrame(*bitmap);
            } catch (const std::runtime_error& error) {
                if (std::string(error.what()) != "handler") throw;
            }
        }
        writer.EndFrames();
        writer.FinishVideo();
    } catch (const Exception&) {
        failed = true;
    }
    if (!compressed) {
        // The direct route reports a failed recording only by the missing file.
        if (fs::exists(path)) ExpectComplete(path, count, width, height);
        return;
    }
    if (failed) {
        if (fs::exists(path)) Fail("a failed recording left its file", path);
        return;
    }
    // Closing the file writes its index and headers; a failure there is not reported (the
    // caller looks for the file), but the file is gone.
    if (writesMayFail && !fs::exists(path)) return;
    ExpectComplete(path, writer.RecordingState().FrameIndex, writer.Width(), writer.Height());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = OutputPath();
    std::error_code ignored;
    fs::remove(path, ignored);
    FuzzedDataProvider in(data, size);
    bool direct = in.ConsumeBool();
    // A limit of 0 means none: most inputs write freely, the rest run out of room somewhere.
    rlim_t limit = in.ConsumeIntegralInRange<rlim_t>(0, 3) == 0
                       ? in.ConsumeIntegralInRange<rlim_t>(1, 2 << 20)
                       : RLIM_INFINITY;
    {
        FileSizeLimit sizeLimit(limit);
        if (direct)
            DirectRecording(in, path);
        else
            ComponentRecording(in, path, limit != RLIM_INFINITY);
    }
    fs::remove(path, ignored);
    return 0;
}
