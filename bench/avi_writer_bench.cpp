// Speed of the writer component against the tools it stands beside, measured side by side in
// one run on the same 1000 frames of 544 x 400 24-bit pixels:
//   - compressed route with Motion JPEG and with H.264 against an in-process baseline (the same
//     FFmpeg libraries fed the same in-memory frames with the same encoder settings) and against
//     the ffmpeg command-line tool encoding the same raw frames with the same settings;
//   - direct route against a plain write of the same pixel bytes;
//   - and, to show where the time goes, the compressed route against the platform's AVI
//     services fed the same frames directly (the component's own share of the cost).
// Every side leaves the encoder's thread count to the library, which takes one per usable core;
// all sides run under the same core affinity (--cores N pins the whole run, tools included, to
// N cores). The two sides of a comparison take turns, five runs each, and the fastest run of
// each counts; both outputs are then decoded and must agree in frame count, size and picture
// (PSNR against the source frames) for the ratio to count. Prints ours / theirs.
//
//   avi_writer_bench [--cores N] [--runs N]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AviWriter_2.h"
#include "BenchSupport.h"
#include "LibavRecorder.h"
#include "platform/Graphics.h"

namespace {

constexpr int kWidth = 544;
constexpr int kHeight = 400;
constexpr int kFrames = 1000;
// Distinct pictures, shown in turn; keeps the raw input small enough to stay in memory.
constexpr int kDistinct = 100;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 3;  // rows need no padding

// A smooth, moving picture with a sliding square, top row first (as ffmpeg's rawvideo reads it).
std::vector<std::uint8_t> MakePicture(int frame) {
    std::vector<std::uint8_t> bgr(kFrameBytes);
    std::uint8_t* p = bgr.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool square = x >= 20 + 5 * frame && x < 68 + 5 * frame && y >= 100 && y < 148;
            *p++ = square ? 255 : static_cast<std::uint8_t>(((x + y) / 4 + 3 * frame) & 0xFF);
            *p++ = square ? 255
                          : static_cast<std::uint8_t>(128 + 100 * std::cos((y + 4 * frame) / 30.0));
            *p++ = square ? 255
                          : static_cast<std::uint8_t>(128 + 100 * std::sin((x + 6 * frame) / 40.0));
        }
    return bgr;
}

// The pictures as the caller's bitmaps, made before timing starts: what is measured is the
// writer, not the painting of the frames.
std::vector<std::unique_ptr<TBitmap>> MakeBitmaps(
    const std::vector<std::vector<std::uint8_t>>& pictures) {
    std::vector<std::unique_ptr<TBitmap>> bitmaps;
    for (const auto& bgr : pictures) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(bgr.data() + std::size_t(y) * kWidth * 3, kWidth * 3, bitmap->ScanLine(y));
        bitmaps.push_back(std::move(bitmap));
    }
    return bitmaps;
}

using Bitmaps = std::vector<std::unique_ptr<TBitmap>>;

using bench::Cost;
using bench::Measure;

void RecordWithWriter(const Bitmaps& bitmaps, const std::string& code, const std::string& path) {
    TAviWriter_2 writer;
    writer.SetWidth(kWidth);
    writer.SetHeight(kHeight);
    writer.FrameTime = 40;
    writer.Stretch = false;
    writer.filename = path;
    writer.SelectCompressor(code);
    for (int k = 0; k < kFrames; ++k) {
        TBitmap& frame = *bitmaps[k % kDistinct];
        if (k == 0) writer.BeginVideo(&frame);
        writer.AddVideoFrame(frame);
    }
    writer.EndFrames();
    writer.FinishVideo();
}

// The settings the compressors get from the writer: quality 5000 (Motion JPEG quantiser 5,
// x264 rate factor 23), a key frame every 25 frames, 25 frames per second, 4:2:0 input.
void RecordWithFfmpeg(const std::string& rawPath, const std::string& codecOptions,
                      const std::string& path) {
    std::string command = "ffmpeg -v error -y -stream_loop " +
                          std::to_string(kFrames / kDistinct - 1) +
                          " -f rawvideo -pix_fmt bgr24 -s 544x400 -framerate 25 -i '" + rawPath +
                          "' " + codecOptions + " -f avi '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// The platform's AVI services alone, fed ready-made bottom-up frames with the writer's stream
// settings: what the component adds on top of them is ours minus this.
std::vector<std::vector<std::uint8_t>> BottomUp(
    const std::vector<std::vector<std::uint8_t>>& pictures) {
    std::vector<std::vector<std::uint8_t>> bottomUp;
    for (const auto& bgr : pictures) {
        std::vector<std::uint8_t> rows(kFrameBytes);
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(bgr.data() + std::size_t(y) * kWidth * 3, kWidth * 3,
                        rows.data() + std::size_t(kHeight - 1 - y) * kWidth * 3);
        bottomUp.push_back(std::move(rows));
    }
    return bottomUp;
}

// The platform's AVI services alone, fed ready-made bottom-up frames with the writer's stream
// settings: what the component adds on top of them is ours minus this.
void RecordWithServices(const std::vector<std::vector<std::uint8_t>>& bottomUp,
                        const std::string& code, const std::string& path) {
    FOURCC handler = mmioStringToFOURCC(code.c_str(), 0);
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    PAVISTREAM compressed = nullptr;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = handler;
    info.dwScale = 40;
    info.dwRate = 1000;
    info.dwQuality = 5000;
    info.rcFrame = {0, 0, kWidth, kHeight};
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = kWidth;
    format.biHeight = kHeight;
    format.biPlanes = 1;
    format.biBitCount = 24;
    format.biSizeImage = static_cast<DWORD>(kFrameBytes);
    AVICOMPRESSOPTIONS options{};
    options.fccType = streamtypeVIDEO;
    options.fccHandler = handler;
    options.dwKeyFrameEvery = 25;
    options.dwQuality = 5000;
    options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    bool ok = AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr) == 0 &&
              AVIFileCreateStream(file, &video, &info) == 0 &&
              AVIMakeCompressedStream(&compressed, video, &options, nullptr) == 0 &&
              AVIStreamSetFormat(compressed, 0, &format, sizeof format) == 0;
    for (int k = 0; ok && k < kFrames; ++k)
        ok = AVIStreamWrite(compressed, k, 1, bottomUp[k % kDistinct].data(),
                            static_cast<LONG>(kFrameBytes), AVIIF_KEYFRAME, nullptr, nullptr) == 0;
    if (compressed != nullptr) AVIStreamRelease(compressed);
    if (video != nullptr) AVIStreamRelease(video);
    if (file != nullptr) AVIFileRelease(file);
    if (!ok) {
        std::fprintf(stderr, "the AVI services failed with %s\n", code.c_str());
        std::exit(1);
    }
}

void WritePlainly(const std::vector<std::vector<std::uint8_t>>& pictures, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::exit(1);
    for (int k = 0; k < kFrames; ++k) {
        const auto& bgr = pictures[k % kDistinct];
        if (std::fwrite(bgr.data(), 1, bgr.size(), file) != bgr.size()) std::exit(1);
    }
    std::fclose(file);
}

void RecordDirect(const Bitmaps& bitmaps, const std::string& path) {
    TAviWriter_2 writer;
    writer.FrameTime = 40;
    writer.filename = path;
    for (int k = 0; k < kFrames; ++k) {
        TBitmap& frame = *bitmaps[k % kDistinct];
        if (k == 0) writer.BeginVideo(&frame);
        writer.AddVideoFrame(frame);
    }
    writer.EndFrames();
    writer.FinishVideo();
}

struct Comparison {
    const char* name;
    std::function<void()> ours;
    std::function<void()> theirs;
    const char* theirsName;
    std::string oursFile;
    std::string theirsFile;  // empty: their output is no video to compare
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--cores") == 0) {
            if (!bench::PinToCores(std::atoi(argv[i + 1]))) {
                std::fprintf(stderr, "cannot pin to %s cores\n", argv[i + 1]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    auto folder =
        std::filesystem::temp_directory_path() / ("avi_writer_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto file = [&](const char* name) { return (folder / name).string(); };

    std::vector<std::vector<std::uint8_t>> pictures;
    for (int k = 0; k < kDistinct; ++k) pictures.push_back(MakePicture(k));
    {
        std::ofstream raw(file("frames.bgr"), std::ios::binary);
        for (const auto& bgr : pictures)
            raw.write(reinterpret_cast<const char*>(bgr.data()), std::streamsize(bgr.size()));
    }
    const std::vector<std::vector<std::uint8_t>> bottomUp = BottomUp(pictures);

    // The writer's settings for quality 5000 and a key frame every 25 frames.
    const bench::LibavSettings mjpeg{
        "mjpeg", mmioFOURCC('M', 'J', 'P', 'G'), AV_PIX_FMT_YUVJ420P, 5, nullptr, 0};
    const bench::LibavSettings h264{
        "libx264", mmioFOURCC('H', '2', '6', '4'), AV_PIX_FMT_YUV420P, 0, "23.000000", 25};

    Bitmaps bitmaps = MakeBitmaps(pictures);
    const Comparison comparisons[] = {
        {"MJPG component cost", [&] { RecordWithWriter(bitmaps, "MJPG", file("ours.avi")); },
         [&] { RecordWithServices(bottomUp, "MJPG", file("services.avi")); }, "services",
         file("ours.avi"), file("services.avi")},
        {"H264 component cost", [&] { RecordWithWriter(bitmaps, "H264", file("ours.avi")); },
         [&] { RecordWithServices(bottomUp, "H264", file("services.avi")); }, "services",
         file("ours.avi"), file("services.avi")},
        {"MJPG in-process", [&] { RecordWithWriter(bitmaps, "MJPG", file("ours.avi")); },
         [&] {
             bench::RecordWithLibav(bottomUp, kFrames, kWidth, kHeight, mjpeg, file("libav.avi"));
         },
         "libav", file("ours.avi"), file("libav.avi")},
        {"H264 in-process", [&] { RecordWithWriter(bitmaps, "H264", file("ours.avi")); },
         [&] {
             bench::RecordWithLibav(bottomUp, kFrames, kWidth, kHeight, h264, file("libav.avi"));
         },
         "libav", file("ours.avi"), file("libav.avi")},
        {"MJPG compressed route", [&] { RecordWithWriter(bitmaps, "MJPG", file("ours.avi")); },
         [&] {
             RecordWithFfmpeg(file("frames.bgr"), "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p",
                              file("ffmpeg.avi"));
         },
         "ffmpeg", file("ours.avi"), file("ffmpeg.avi")},
        {"H264 compressed route", [&] { RecordWithWriter(bitmaps, "H264", file("ours.avi")); },
         [&] {
             RecordWithFfmpeg(file("frames.bgr"), "-c:v libx264 -crf 23 -g 25 -pix_fmt yuv420p",
                              file("ffmpeg.avi"));
         },
         "ffmpeg", file("ours.avi"), file("ffmpeg.avi")},
        {"direct route", [&] { RecordDirect(bitmaps, file("ours.avi")); },
         [&] { WritePlainly(pictures, file("plain.bgr")); }, "plain write", file("ours.avi"), ""},
    };

    std::printf(
        "%d frames of %dx%d, 24 bits; %s, encoder threads chosen by the library (one per "
        "usable core) on every side; best of %d runs each, sides taking turns; wall-clock and "
        "processor seconds (processor time includes the tools run)\n",
        kFrames, kWidth, kHeight, bench::CoresLine().c_str(), runs);
    auto source = [&](int k) { return pictures[static_cast<std::size_t>(k % kDistinct)].data(); };
    bool allWithinTarget = true;
    bool allSame = true;
    for (const Comparison& c : comparisons) {
        Cost ours, theirs;
        for (int run = 0; run < runs; ++run) {
            Measure(ours, c.ours);
            Measure(theirs, c.theirs);
        }
        double wallRatio = ours.wall / theirs.wall;
        double cpuRatio = ours.cpu / theirs.cpu;
        allWithinTarget = allWithinTarget && wallRatio <= 1.10 && cpuRatio <= 1.10;
        std::printf(
            "%-22s ours %7.3f s (cpu %7.3f)  %-11s %7.3f s (cpu %7.3f)  ratio %.3f "
            "(cpu %.3f), target <= 1.10\n",
            c.name, ours.wall, ours.cpu, c.theirsName, theirs.wall, theirs.cpu, wallRatio,
            cpuRatio);
        bench::VideoCheck mine = bench::CheckVideo(c.oursFile, source);
        if (c.theirsFile.empty()) {
            bool whole = mine.frames == kFrames && std::isinf(mine.psnr);
            allSame = allSame && whole;
            std::printf("%-22s ours: %s, %s\n", "", bench::Describe(mine).c_str(),
                        whole ? "every pixel as given" : "NOT THE FRAMES GIVEN");
            continue;
        }
        bench::VideoCheck other = bench::CheckVideo(c.theirsFile, source);
        // The same encoder with the same settings may round a little differently.
        bool same = mine.frames == kFrames && bench::SameVideo(mine, other, 0.5);
        allSame = allSame && same;
        std::printf("%-22s ours: %s, %ju bytes; %s: %s, %ju bytes: %s\n", "",
                    bench::Describe(mine).c_str(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(c.oursFile)),
                    c.theirsName, bench::Describe(other).c_str(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(c.theirsFile)),
                    same ? "same output" : "OUTPUTS DIFFER, ratio is no evidence");
    }
    std::filesystem::remove_all(folder);
    std::printf("%s; %s\n", allWithinTarget ? "all within target" : "NOT all within target",
                allSame ? "all outputs agree" : "SOME OUTPUTS DIFFER");
    return 0;
}
