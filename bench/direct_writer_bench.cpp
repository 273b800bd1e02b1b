// Writes the same sequence of 550 x 400 24-bit frames once through the direct AVI writer and
// once as a plain sequential write of the same pixel bytes to the same folder, alternating the
// two several times, and prints the ratio of their best times (target: at most 1.10), in wall
// time and in processor time (the latter is steadier on a busy machine). It also
// prints the peak resident memory after a short and after the full recording, which must not
// grow with the number of frames beyond the index reserved up front.
//
// The first pair of figures measures writes into the page cache: both sides return once the
// kernel holds the bytes, so it compares the work of producing the file, not the disk. The
// second pair flushes each file to the disk (fdatasync) before the clock stops, on both sides,
// and so includes the device's speed and the cost of the index and header rewrites reaching it.
//
// Usage: direct_writer_bench [frames (default 1000)] [folder (default: a fresh temporary one)]
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BMP2AVI.h"
#include "BenchSupport.h"
#include "platform/Graphics.h"
#include "support/TempFolder.h"

namespace {

constexpr int Width = 550;
constexpr int Height = 400;
constexpr int DistinctFrames = 8;
constexpr int Rounds = 7;

using Clock = std::chrono::steady_clock;

struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Keeps the best of each measure over the rounds.
template <typename Run>
void Measure(Timing& best, Run run) {
    double cpuStart = CpuSeconds();
    auto start = Clock::now();
    run();
    best.wall = std::min(best.wall, std::chrono::duration<double>(Clock::now() - start).count());
    best.cpu = std::min(best.cpu, CpuSeconds() - cpuStart);
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void WriteThroughWriter(const std::string& path,
                        const std::vector<std::unique_ptr<TBitmap>>& frames, int count) {
    TAVICreator writer;
    if (!writer.BeginFile(path, 40, 10000, frames[0].get())) {
        std::fprintf(stderr, "cannot begin %s\n", path.c_str());
        std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
        if (!writer.AddBitmap(frames[i % frames.size()].get())) {
            std::fprintf(stderr, "frame %d failed\n", i);
            std::exit(1);
        }
    }
    if (!writer.EndFile(false)) {
        std::fprintf(stderr, "cannot finish %s\n", path.c_str());
        std::exit(1);
    }
}

void WritePlain(const std::string& path, const std::vector<std::unique_ptr<TBitmap>>& frames,
                int count) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
        const TBitmap& frame = *frames[i % frames.size()];
        if (::write(fd, frame.Bits(), frame.ImageSize()) !=
            static_cast<ssize_t>(frame.ImageSize())) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    ::close(fd);
}

// Waits until the file's data is on the disk, the same way for both sides.
void SyncToDisk(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (count < 1) {
        std::fprintf(stderr, "frames must be at least 1\n");
        return 2;
    }
    tesmarin::test::TempFolder temporary;
    std::string folder = argc > 2 ? argv[2] : temporary.Path();
    std::string aviPath = folder + "/bench-writer.avi";
    std::string plainPath = folder + "/bench-plain.bin";

    std::vector<std::unique_ptr<TBitmap>> frames;
    for (int f = 0; f < DistinctFrames; ++f) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(Width, Height);
        for (std::size_t i = 0; i < bitmap->ImageSize(); ++i)
            bitmap->Bits()[i] = static_cast<std::uint8_t>(i * 3 + f * 17);
        frames.push_back(std::move(bitmap));
    }

    // A short recording first: the peak after it is the baseline the long one must keep.
    WriteThroughWriter(aviPath, frames, 10);
    ::unlink(aviPath.c_str());
    long shortPeak = PeakResidentKiB();

    Timing writer;
    Timing plain;
    for (int round = 0; round < Rounds; ++round) {
        Measure(writer, [&] { WriteThroughWriter(aviPath, frames, count); });
        ::unlink(aviPath.c_str());
        Measure(plain, [&] { WritePlain(plainPath, frames, count); });
        ::unlink(plainPath.c_str());
    }
    long longPeak = PeakResidentKiB();
    Timing writerSynced;
    Timing plainSynced;
    for (int round = 0; round < Rounds; ++round) {
        Measure(writerSynced, [&] {
            WriteThroughWriter(aviPath, frames, count);
            SyncToDisk(aviPath);
        });
        ::unlink(aviPath.c_str());
        Measure(plainSynced, [&] {
            WritePlain(plainPath, frames, count);
            SyncToDisk(plainPath);
        });
        ::unlink(plainPath.c_str());
    }

    double mib = static_cast<double>(frames[0]->ImageSize()) * count / (1024.0 * 1024.0);
    std::printf("frames: %d of %dx%d, 24-bit (%.0f MiB), best of %d rounds, folder %s\n", count,
                Width, Height, mib, Rounds, folder.c_str());
    std::printf("single process, one thread per side; %s\n", bench::CoresLine().c_str());
    auto report = [&](const char* what, const Timing& ours, const Timing& theirs) {
        std::printf("%s\n", what);
        std::printf("  direct writer: %.3f s wall (%.0f MiB/s), %.3f s processor\n", ours.wall,
                    mib / ours.wall, ours.cpu);
        std::printf("  plain write:   %.3f s wall (%.0f MiB/s), %.3f s processor\n", theirs.wall,
                    mib / theirs.wall, theirs.cpu);
        std::printf("  ratio writer/plain: %.3f wall, %.3f processor (target <= 1.10)\n",
                    ours.wall / theirs.wall, ours.cpu / theirs.cpu);
    };
    report("into the page cache (no flush):", writer, plain);
    report("flushed to the disk (fdatasync before the clock stops):", writerSynced, plainSynced);
    std::printf(
        "peak resident memory: %ld KiB after 10 frames, %ld KiB after %d frames (+%ld KiB)\n",
        shortPeak, longPeak, count, longPeak - shortPeak);
    return 0;
}
