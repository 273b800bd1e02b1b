// Speed of `orvanel-cli convert` on the bundled sample at its own size (550 x 400, 300 frames),
// uncompressed and with Motion JPEG: frames per second of the whole conversion, and its time
// over the sum of its parts measured alone in the same run (rendering only, writing only). The
// pipeline should add little: ratio <= 1.15; drawing and writing overlap on two threads, so on
// a machine with a core to spare it comes out well below 1. Then a batch of four copies with --jobs
// 1 and
// --jobs 2: the second should approach twice the throughput on two free cores.
//
//   convert_bench [SAMPLE.swf]      (default: the sample of the source tree this was built from)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AviWriter_2.h"
#include "SwfFileInfo.h"
#include "platform/flash/ShockwaveFlash.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 3;
// Frames rendered ahead for the write-only measurement, used in turn.
constexpr int kDistinctFrames = 25;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    std::string Path;
    int Width = 0;
    int Height = 0;
    int Frames = 0;
};

std::unique_ptr<TShockwaveFlash> LoadControl(const Movie& movie) {
    auto control = std::make_unique<TShockwaveFlash>();
    control->SetBounds(movie.Width, movie.Height);
    control->SetProperty(flashdispid::Scale, std::wstring(L"exactFit"));
    control->SetProperty(flashdispid::Playing, false);
    control->LoadMovie(0, fs::path(movie.Path).wstring());
    return control;
}

// Loading the movie and drawing every frame into a 24-bit bitmap, as the conversion does.
double RenderOnly(const Movie& movie) {
    Clock::time_point start = Clock::now();
    auto control = LoadControl(movie);
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(movie.Width, movie.Height);
    for (int k = 0; k < movie.Frames; ++k) {
        control->GotoFrame(k);
        control->PaintTo(frame.Canvas(), 0, 0);
    }
    return Seconds(start);
}

// Writing the same number of frames from bitmaps rendered beforehand.
double WriteOnly(const Movie& movie, const std::string& codec, const std::string& out) {
    auto control = LoadControl(movie);
    std::vector<std::unique_ptr<TBitmap>> frames;
    for (int k = 0; k < kDistinctFrames; ++k) {
        frames.push_back(std::make_unique<TBitmap>());
        frames.back()->SetPixelFormat(pf24bit);
        frames.back()->SetSize(movie.Width, movie.Height);
        control->GotoFrame(k * movie.Frames / kDistinctFrames);
        control->PaintTo(frames.back()->Canvas(), 0, 0);
    }
    fs::remove(out);
    Clock::time_point start = Clock::now();
    TAviWriter_2 writer;
    writer.SetWidth(movie.Width);
    writer.SetHeight(movie.Height);
    writer.FrameTime = 40;
    writer.Stretch = false;
    writer.filename = out;
    writer.SelectCompressor(codec);
    writer.BeginVideo(frames[0].get());
    for (int k = 0; k < movie.Frames; ++k) writer.AddVideoFrame(*frames[k % kDistinctFrames]);
    writer.EndFrames();
    writer.FinishVideo();
    return Seconds(start);
}

// The real program, start to finish.
double RunConvert(std::vector<std::string> args) {
    std::string binary = (BuildDir() / "src/cli/orvanel-cli").string();
    args.insert(args.begin(), {binary, "convert"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Clock::time_point start = Clock::now();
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
    return Seconds(start);
}

template <typename F>
double Best(F measure) {
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) best = std::min(best, measure());
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    Movie movie;
    movie.Path = argc > 1 ? argv[1] : (SourceDir() / "samples/sample.swf").string();
    TSwfHeader header{};
    if (!ReadSwfHeader(movie.Path, header)) {
        std::fprintf(stderr, "convert_bench: %s is not a movie\n", movie.Path.c_str());
        return 1;
    }
    movie.Width = (header.XMax - header.XMin) / 20;
    movie.Height = (header.YMax - header.YMin) / 20;
    movie.Frames = header.FrameCount;
    tesmarin::test::TempFolder folder;
    std::string out = folder.File("bench.avi");
    std::printf("%s: %dx%d, %d frames; best of %d runs\n\n", movie.Path.c_str(), movie.Width,
                movie.Height, movie.Frames, kRepeats);

    double render = Best([&] { return RenderOnly(movie); });
    std::printf("%-14s %8s %10s %10s %10s %8s\n", "route", "fps", "whole s", "render s", "write s",
                "ratio");
    for (const char* codec : {"", "MJPG"}) {
        double write = Best([&] { return WriteOnly(movie, codec, out); });
        std::vector<std::string> args{movie.Path, "-o",     out, "--overwrite",
                                      "--quiet",  "--jobs", "1"};
        if (*codec) args.insert(args.end(), {"--codec", codec});
        // Like the write-only run, each run writes a new file rather than replacing one.
        double whole = Best([&] {
            fs::remove(out);
            return RunConvert(args);
        });
        std::printf("%-14s %8.1f %10.3f %10.3f %10.3f %8.3f\n", *codec ? codec : "uncompressed",
                    movie.Frames / whole, whole, render, write, whole / (render + write));
    }

    // A batch: four copies of the movie, one worker and two.
    fs::path batch = fs::path(folder.Path()) / "batch";
    fs::create_directories(batch);
    for (int i = 0; i < 4; ++i)
        fs::copy_file(movie.Path, batch / ("copy" + std::to_string(i) + ".swf"));
    std::vector<double> times;
    for (const char* jobs : {"1", "2"}) {
        times.push_back(Best([&] {
            fs::remove_all(folder.File("videos"));
            return RunConvert({batch.string(), "--output-dir", folder.File("videos"), "--overwrite",
                               "--quiet", "--jobs", jobs, "--codec", "MJPG"});
        }));
        std::printf("\nbatch of 4, MJPG, --jobs %s: %.3f s, %.1f frames/s", jobs, times.back(),
                    4 * movie.Frames / times.back());
    }
    // One job already draws and compresses on two threads, so two jobs gain only from cores
    // that one job leaves idle.
    std::printf(
        "\nthroughput of --jobs 2 over --jobs 1: %.2f (2 at best, on %u cores; one job "
        "already keeps up to two busy)\n",
        times[0] / times[1], std::thread::hardware_concurrency());
    return 0;
}
