// Speed of `orvanel-cli convert`, uncompressed and with Motion JPEG, on two scenes: the bundled
// sample at its own size (550 x 400, 300 frames) and the render benchmark's cartoon scene (550 x
// 400, 250 frames). For each it prints, in wall-clock and processor time:
//   - the whole conversion against its parts measured alone in the same run (rendering only,
//     writing only): drawing and writing overlap on two threads, so the whole should take little
//     more than the larger part: ratio whole / max(render, write), target <= 1.15;
//   - the whole conversion against the pipeline a user would script without this tool: the same
//     frames, drawn by the same engine, piped as raw video into the ffmpeg command writing the
//     same AVI (the same encoder and settings, the picture cut to the same size). Both use two
//     threads of work (drawing, and encoding and writing). Target: convert at least 1.3 x the
//     pipeline's frames per second.
// Both videos are decoded afterwards and must agree in frame count, size and picture (PSNR
// against the engine's frames) for the comparison to count. The sides take turns, and each keeps
// its fastest run. These runs leave the sample's sound out (--audio off), as the pipeline has
// none. Then the cost of sound: the sample converted with its sound track (PCM, and MP3) and
// with --audio off, same settings, taking turns: target at most 5 % more wall time. Then a batch
// of four copies with --jobs 1 and --jobs 2.
//
//   convert_bench [--runs N] [--sound-only] [SAMPLE.swf]   (default: the sample of the source
//   tree; --sound-only measures the cost of sound alone)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AviWriter_2.h"
#include "BenchSupport.h"
#include "CartoonScene.h"
#include "SwfFileInfo.h"
#include "platform/flash/ShockwaveFlash.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using bench::Cost;
using bench::Measure;

constexpr int kCartoonFrames = 250;
// Frames rendered ahead for the write-only measurement, used in turn.
constexpr int kDistinctFrames = 25;
constexpr double kPipelineTarget = 1.3;

fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The source tree this build was configured from, as CMake recorded it.
fs::path SourceDir() {
    std::ifstream cache(BuildDir() / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with("CMAKE_HOME_DIRECTORY:")) return line.substr(line.find('=') + 1);
    return ".";
}

struct Movie {
    std::string Name;
    std::string Path;
    int Width = 0;
    int Height = 0;
    int Frames = 0;
};

// Set up as the conversion sets up its control.
std::unique_ptr<TShockwaveFlash> LoadControl(const Movie& movie) {
    auto control = std::make_unique<TShockwaveFlash>();
    control->SetBounds(movie.Width, movie.Height);
    control->SetProperty(flashdispid::Loop, true);
    control->SetProperty(flashdispid::Scale, std::wstring(L"exactFit"));
    control->SetProperty(flashdispid::Menu, false);
    control->SetProperty(flashdispid::BackgroundColor, std::int32_t{-1});
    control->SetProperty(flashdispid::Playing, false);
    control->LoadMovie(0, fs::path(movie.Path).wstring());
    return control;
}

std::unique_ptr<TBitmap> MakeFrameBitmap(const Movie& movie) {
    auto frame = std::make_unique<TBitmap>();
    frame->SetPixelFormat(pf24bit);
    frame->SetSize(movie.Width, movie.Height);
    return frame;
}

// The video's frame: the whole picture uncompressed; with a compressor, the writer's size
// (multiples of 16) cut from the middle, as the conversion centres it.
struct Crop {
    int Width, Height, Left, Top;
};
Crop CropFor(const Movie& movie, bool compressed) {
    if (!compressed) return {movie.Width, movie.Height, 0, 0};
    int width = movie.Width & ~15;
    int height = movie.Height & ~15;
    return {width, height, (movie.Width - width) / 2, (movie.Height - height) / 2};
}

// The frame's picture as top-down BGR rows of the cropped size.
void TopDownBgr(TBitmap& frame, const Crop& crop, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(crop.Width) * crop.Height * 3);
    for (int y = 0; y < crop.Height; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * crop.Width * 3,
                    frame.ScanLine(y + crop.Top) + crop.Left * 3,
                    static_cast<std::size_t>(crop.Width) * 3);
}

// Loading the movie and drawing every frame into a 24-bit bitmap, as the conversion does.
void RenderOnly(const Movie& movie) {
    auto control = LoadControl(movie);
    auto frame = MakeFrameBitmap(movie);
    for (int k = 0; k < movie.Frames; ++k) {
        control->GotoFrame(k);
        control->PaintTo(frame->Canvas(), 0, 0);
    }
}

// Writing the same number of frames from bitmaps drawn beforehand.
struct WriteOnly {
    std::vector<std::unique_ptr<TBitmap>> Frames;

    explicit WriteOnly(const Movie& movie) {
        auto control = LoadControl(movie);
        for (int k = 0; k < kDistinctFrames; ++k) {
            Frames.push_back(MakeFrameBitmap(movie));
            control->GotoFrame(k * movie.Frames / kDistinctFrames);
            control->PaintTo(Frames.back()->Canvas(), 0, 0);
        }
    }
    void Run(const Movie& movie, const std::string& codec, const std::string& out) const {
        fs::remove(out);
        TAviWriter_2 writer;
        writer.SetWidth(movie.Width);
        writer.SetHeight(movie.Height);
        writer.FrameTime = 40;
        writer.Stretch = false;
        writer.filename = out;
        writer.SelectCompressor(codec);
        writer.BeginVideo(Frames[0].get());
        for (int k = 0; k < movie.Frames; ++k) writer.AddVideoFrame(*Frames[k % kDistinctFrames]);
        writer.EndFrames();
        writer.FinishVideo();
    }
};

// The real program, start to finish.
void RunConvert(std::vector<std::string> args) {
    std::string binary = (BuildDir() / "src/cli/orvanel-cli").string();
    args.insert(args.begin(), {binary, "convert"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The encoders' own chatter would bury the table.
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "orvanel-cli convert failed (status %d)\n", status);
        std::exit(1);
    }
}

// What a user would script without this tool: every frame drawn by the engine and piped as raw
// video into ffmpeg, which writes the AVI.
void RunPipeline(const Movie& movie, bool compressed, const std::string& out) {
    Crop crop = CropFor(movie, compressed);
    std::string codec =
        compressed ? "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p" : "-c:v rawvideo -pix_fmt bgr24";
    std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s " +
                          std::to_string(crop.Width) + "x" + std::to_string(crop.Height) +
                          " -framerate 25 -i - " + codec + " -f avi '" + out + "'";
    std::FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) {
        std::fprintf(stderr, "cannot start ffmpeg\n");
        std::exit(1);
    }
    auto control = LoadControl(movie);
    auto frame = MakeFrameBitmap(movie);
    std::vector<std::uint8_t> rows;
    for (int k = 0; k < movie.Frames; ++k) {
        control->GotoFrame(k);
        control->PaintTo(frame->Canvas(), 0, 0);
        TopDownBgr(*frame, crop, rows);
        if (std::fwrite(rows.data(), 1, rows.size(), pipe) != rows.size()) break;
    }
    if (pclose(pipe) != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// The engine's frames, to check both videos against.
std::vector<std::vector<std::uint8_t>> ExpectedFrames(const Movie& movie, bool compressed) {
    Crop crop = CropFor(movie, compressed);
    auto control = LoadControl(movie);
    auto frame = MakeFrameBitmap(movie);
    std::vector<std::vector<std::uint8_t>> frames(static_cast<std::size_t>(movie.Frames));
    for (int k = 0; k < movie.Frames; ++k) {
        control->GotoFrame(k);
        control->PaintTo(frame->Canvas(), 0, 0);
        TopDownBgr(*frame, crop, frames[static_cast<std::size_t>(k)]);
    }
    return frames;
}

bool ReadMovie(Movie& movie) {
    TSwfHeader header{};
    if (!ReadSwfHeader(movie.Path, header)) return false;
    movie.Width = (header.XMax - header.XMin) / 20;
    movie.Height = (header.YMax - header.YMin) / 20;
    movie.Frames = header.FrameCount;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool soundOnly = false;
    std::string samplePath = (SourceDir() / "samples/sample.swf").string();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sound-only") == 0)
            soundOnly = true;
        else
            samplePath = argv[i];
    }
    tesmarin::test::TempFolder folder;
    std::vector<Movie> movies(2);
    movies[0].Name = "sample";
    movies[0].Path = samplePath;
    movies[1].Name = "cartoon";
    movies[1].Path = folder.File("cartoon.swf");
    {
        auto bytes = bench::cartoon::CartoonMovie(bench::cartoon::MakeBlobs(), kCartoonFrames);
        std::ofstream(movies[1].Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    for (Movie& movie : movies)
        if (!ReadMovie(movie)) {
            std::fprintf(stderr, "convert_bench: %s is not a movie\n", movie.Path.c_str());
            return 1;
        }
    std::string out = folder.File("convert.avi");
    std::string piped = folder.File("pipeline.avi");
    std::string written = folder.File("written.avi");
    std::printf(
        "%s; best of %d runs, the sides taking turns; processor seconds in brackets (tools "
        "included); convert and the pipeline each use two threads of work\n",
        bench::CoresLine().c_str(), runs);
    for (const Movie& movie : movies)
        std::printf("%s: %s, %dx%d, %d frames\n", movie.Name.c_str(), movie.Path.c_str(),
                    movie.Width, movie.Height, movie.Frames);

    bool allWithinTarget = true;
    bool allSame = true;
    for (const Movie& movie : movies) {
        if (soundOnly) break;
        WriteOnly writeOnly(movie);
        for (const char* codec : {"", "MJPG"}) {
            const bool compressed = *codec != '\0';
            std::vector<std::string> args{movie.Path, "-o", out,       "--overwrite", "--quiet",
                                          "--jobs",   "1",  "--audio", "off"};
            if (compressed) args.insert(args.end(), {"--codec", codec});
            Cost render, write, whole, pipeline;
            for (int run = 0; run < runs; ++run) {
                Measure(render, [&] { RenderOnly(movie); });
                Measure(write, [&] { writeOnly.Run(movie, codec, written); });
                // Each run writes a new file, as the other sides do.
                Measure(whole, [&] {
                    fs::remove(out);
                    RunConvert(args);
                });
                Measure(pipeline, [&] {
                    fs::remove(piped);
                    RunPipeline(movie, compressed, piped);
                });
            }
            auto expected = ExpectedFrames(movie, compressed);
            auto source = [&](int k) {
                return expected[static_cast<std::size_t>(k) % expected.size()].data();
            };
            bench::VideoCheck ours = bench::CheckVideo(out, source);
            bench::VideoCheck theirs = bench::CheckVideo(piped, source);
            bool same = ours.frames == movie.Frames && bench::SameVideo(ours, theirs, 0.5);
            allSame = allSame && same;
            double overlap = whole.wall / std::max(render.wall, write.wall);
            double speedup = pipeline.wall / whole.wall;
            allWithinTarget = allWithinTarget && overlap <= 1.15 && speedup >= kPipelineTarget;
            const char* route = compressed ? codec : "uncompressed";
            std::printf("\n%s, %s\n", movie.Name.c_str(), route);
            std::printf("  convert   %6.1f frames/s  %7.3f s (%7.3f)\n", movie.Frames / whole.wall,
                        whole.wall, whole.cpu);
            std::printf("  pipeline  %6.1f frames/s  %7.3f s (%7.3f)\n",
                        movie.Frames / pipeline.wall, pipeline.wall, pipeline.cpu);
            std::printf("  render only %7.3f s (%7.3f), write only %7.3f s (%7.3f)\n", render.wall,
                        render.cpu, write.wall, write.cpu);
            std::printf("  whole / max(render, write): %.3f (target <= 1.15)\n", overlap);
            std::printf("  convert / pipeline frames per second: %.2f (target >= %.2f)\n", speedup,
                        kPipelineTarget);
            std::printf("  outputs: convert %s; pipeline %s: %s\n", bench::Describe(ours).c_str(),
                        bench::Describe(theirs).c_str(),
                        same ? "same video" : "VIDEOS DIFFER, the comparison is no evidence");
        }
    }

    // The cost of sound, on the sample: the same conversion with its track and without.
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{}, std::vector<std::string>{"--audio-codec", "mp3"},
          std::vector<std::string>{"--codec", "MJPG"}}) {
        const Movie& movie = movies[0];
        std::vector<std::string> base{movie.Path, "--overwrite", "--quiet", "--jobs", "1"};
        base.insert(base.end(), settings.begin(), settings.end());
        std::vector<std::string> with = base, without = base;
        with.insert(with.end(), {"-o", out});
        without.insert(without.end(), {"-o", written, "--audio", "off"});
        Cost sound, silent;
        for (int run = 0; run < runs; ++run) {
            Measure(sound, [&] { RunConvert(with); });
            Measure(silent, [&] { RunConvert(without); });
        }
        const bool compressed = settings.size() == 2 && settings[0] == "--codec";
        auto expected = ExpectedFrames(movie, compressed);
        auto source = [&](int k) {
            return expected[static_cast<std::size_t>(k) % expected.size()].data();
        };
        bench::VideoCheck a = bench::CheckVideo(out, source);
        bench::VideoCheck b = bench::CheckVideo(written, source);
        const bool same = a.frames == movie.Frames && bench::SameVideo(a, b, 0.5);
        allSame = allSame && same;
        const double extra = 100 * (sound.wall / silent.wall - 1);
        allWithinTarget = allWithinTarget && extra <= 5;
        std::string name;
        for (const std::string& part : settings) name += " " + part;
        std::printf(
            "\nsound, %s%s: with sound %7.3f s (%7.3f), --audio off %7.3f s (%7.3f): %+.1f %% "
            "(target <= 5 %%); videos %s\n",
            movie.Name.c_str(), name.empty() ? " (PCM, uncompressed video)" : name.c_str(),
            sound.wall, sound.cpu, silent.wall, silent.cpu, extra,
            same ? "the same" : "DIFFER, no evidence");
    }

    // A batch: four copies of the sample, one worker and two.
    fs::path batch = fs::path(folder.Path()) / "batch";
    fs::create_directories(batch);
    for (int i = 0; i < 4; ++i)
        fs::copy_file(movies[0].Path, batch / ("copy" + std::to_string(i) + ".swf"));
    std::vector<double> times;
    for (const char* jobs : {"1", "2"}) {
        if (soundOnly) break;
        Cost cost;
        for (int run = 0; run < runs; ++run)
            Measure(cost, [&] {
                fs::remove_all(folder.File("videos"));
                RunConvert({batch.string(), "--output-dir", folder.File("videos"), "--overwrite",
                            "--quiet", "--jobs", jobs, "--codec", "MJPG", "--audio", "off"});
            });
        times.push_back(cost.wall);
        std::printf("\nbatch of 4 samples, MJPG, --jobs %s: %.3f s (%.3f), %.1f frames/s", jobs,
                    cost.wall, cost.cpu, 4 * movies[0].Frames / cost.wall);
    }
    // One job already draws and compresses on two threads, so two jobs gain only from cores
    // that one job leaves idle.
    if (!soundOnly)
        std::printf(
            "\nthroughput of --jobs 2 over --jobs 1: %.2f (2 at best, on %d usable cores; one job "
            "already keeps up to two busy)\n",
            times[0] / times[1], bench::UsableCores());
    std::printf("%s; %s\n", allWithinTarget ? "all within target" : "NOT all within target",
                allSame ? "all videos agree" : "SOME VIDEOS DIFFER");
    return 0;
}
