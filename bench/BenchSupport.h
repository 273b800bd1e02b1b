// Pieces the benchmark programs share: processor time of this process and the tools it ran, the
// cores it may use, and a check that two sides produced the same video (frame count, size and
// picture) before their times are compared.
#pragma once

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/AviReadBack.h"

namespace bench {

// User and system time of this process and of the child processes it has waited for.
inline double CpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// The cores this process may run on (its affinity), which is also how many threads the FFmpeg
// libraries start when left to choose.
inline int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return static_cast<int>(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

// Restricts this process and every tool it starts to the first count cores; false if that is
// not possible.
inline bool PinToCores(int count) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    return CPU_COUNT(&pinned) == count && sched_setaffinity(0, sizeof pinned, &pinned) == 0;
}

inline std::string CoresLine() {
    return std::to_string(UsableCores()) + " usable cores of " +
           std::to_string(std::thread::hardware_concurrency());
}

// Best wall-clock and processor time over several runs.
struct Cost {
    double wall = 1e30;
    double cpu = 1e30;
};

inline void Measure(Cost& best, const std::function<void()>& work) {
    double cpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    work();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
}

// What a video holds, as FFmpeg decodes it: frames, size, and how close its pictures are to the
// expected ones (top-down BGR, given frame by frame).
struct VideoCheck {
    int frames = 0;
    int width = 0;
    int height = 0;
    double psnr = 0;  // over all frames; infinity when every byte matches
};

inline VideoCheck CheckVideo(const std::string& path,
                             const std::function<const std::uint8_t*(int)>& expected) {
    VideoCheck check;
    std::optional<AviVideoFacts> facts = ProbeAviVideo(path);
    if (!facts) return check;
    check.width = facts->width;
    check.height = facts->height;
    std::size_t frameBytes = static_cast<std::size_t>(check.width) * check.height * 3;
    std::string command =
        "ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt bgr24 - 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr || frameBytes == 0) return check;
    std::vector<std::uint8_t> frame(frameBytes);
    double squares = 0;
    double samples = 0;
    while (std::fread(frame.data(), 1, frameBytes, pipe) == frameBytes) {
        const std::uint8_t* want = expected(check.frames);
        for (std::size_t i = 0; i < frameBytes; ++i) {
            double d = static_cast<double>(frame[i]) - want[i];
            squares += d * d;
        }
        samples += static_cast<double>(frameBytes);
        ++check.frames;
    }
    pclose(pipe);
    check.psnr = squares == 0 ? std::numeric_limits<double>::infinity()
                              : 10 * std::log10(255.0 * 255.0 * samples / squares);
    return check;
}

// Same frames and size, and pictures within tolerance decibels of each other.
inline bool SameVideo(const VideoCheck& a, const VideoCheck& b, double tolerance) {
    if (a.frames == 0 || a.frames != b.frames || a.width != b.width || a.height != b.height)
        return false;
    if (std::isinf(a.psnr) || std::isinf(b.psnr)) return std::isinf(a.psnr) && std::isinf(b.psnr);
    return std::fabs(a.psnr - b.psnr) <= tolerance;
}

inline std::string Describe(const VideoCheck& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%d frames %dx%d, PSNR %s dB", c.frames, c.width, c.height,
                  std::isinf(c.psnr) ? "inf" : std::to_string(c.psnr).substr(0, 5).c_str());
    return text;
}

}  // namespace bench
