/*
 * Runs external media tools (ffprobe, ffmpeg, mediainfo and gst-discoverer-1.0) through popen and
 * turns their text output into facts about an AVI file. Every query builds a shell command around
 * a path passed through ShellQuoted, then hands it to OutputOf, which captures standard output and
 * reports nothing when the tool cannot start or exits with a nonzero status. Standard error is
 * sent to /dev/null, so only the printed values are parsed. PsnrOf compares two equally sized
 * buffers, such as two frames from DecodeAviFramesBgr.
 */
#include "support/AviReadBack.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

// Single quotes keep every path character literal in the shell, apart from a quote itself.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // A quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::optional<std::string> OutputOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // A nonzero exit status throws away whatever was read, so a tool that fails partway is treated
    // the same as one that never ran.
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

}  // namespace

std::optional<AviVideoFacts> ProbeAviVideo(const std::string& path) {
    auto output = OutputOf(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of "
        "default=noprint_wrappers=1 " +
        ShellQuoted(path) + " 2>/dev/null");
    // Empty output, as when the selected stream does not exist, counts as failure rather than as a
    // zeroed AviVideoFacts.
    if (!output || output->empty()) return std::nullopt;
    AviVideoFacts facts;
    std::istringstream lines(*output);
    std::string line;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        // Lines without '=' are skipped, and unknown keys fall through every branch and leave the
        // fields at their defaults.
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (key == "codec_name") {
            facts.codec = value;
        } else if (key == "width") {
            // std::stoi throws on a non-numeric value, and nothing here catches it, so the
            // exception leaves ProbeAviVideo.
            facts.width = std::stoi(value);
        } else if (key == "height") {
            facts.height = std::stoi(value);
        } else if (key == "nb_read_frames") {
            // ffprobe prints N/A when it could not count frames; that becomes 0 rather than an
            // exception from std::stoi.
            facts.frames = value == "N/A" ? 0 : std::stoi(value);
        } else if (key == "r_frame_rate") {
            // The rate is a fraction such as 30000/1001, which gives about 29.97. Without a slash
            // the whole value is the numerator over 1, and a zero denominator gives 0 fps rather
            // than infinity.
            auto slash = value.find('/');
            double num = std::stod(value.substr(0, slash));
            double den = slash == std::string::npos ? 1.0 : std::stod(value.substr(slash + 1));
            facts.fps = den != 0.0 ? num / den : 0.0;
        }
    }
    return facts;
}

std::vector<std::vector<std::uint8_t>> DecodeAviFramesBgr(const std::string& path, int width,
                                                          int height) {
    auto output = OutputOf("ffmpeg -v error -i " + ShellQuoted(path) +
                           " -f rawvideo -pix_fmt bgr24 - 2>/dev/null");
    std::vector<std::vector<std::uint8_t>> frames;
    // Computed in size_t, so a 320x240 frame is 320 * 240 * 3 = 230400 bytes.
    std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    // A zero frame size would make the loop below never advance, so it returns no frames.
    if (!output || frameBytes == 0) return frames;
    // Only whole frames are cut out; trailing bytes shorter than one frame are dropped.
    for (std::size_t at = 0; at + frameBytes <= output->size(); at += frameBytes)
        frames.emplace_back(output->begin() + at, output->begin() + at + frameBytes);
    return frames;
}

std::vector<int> KeyFramePositions(const std::string& path) {
    auto output =
        OutputOf("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 " +
                 ShellQuoted(path) + " 2>/dev/null");
    std::vector<int> positions;
    if (!output) return positions;
    std::istringstream lines(*output);
    std::string line;
    // Every output line counts as one frame, in decode order, and a line starting with '1' marks a
    // key frame.
    for (int position = 0; std::getline(lines, line); ++position)
        if (line.rfind('1', 0) == 0) positions.push_back(position);
    return positions;
}

std::optional<long> MediaInfoFrameCount(const std::string& path) {
    auto output =
        OutputOf("mediainfo '--Inform=Video;%FrameCount%' " + ShellQuoted(path) + " 2>/dev/null");
    if (!output) return std::nullopt;
    try {
        // std::stol skips leading whitespace and stops at the trailing newline. Empty or
        // non-numeric output throws, and the throw becomes nothing.
        return std::stol(*output);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> DiscoveredDurationSeconds(const std::string& path) {
    auto output = OutputOf("gst-discoverer-1.0 " + ShellQuoted(path) + " 2>/dev/null");
    if (!output) return std::nullopt;
    // "Duration: 0:00:06.000000000"
    auto at = output->find("Duration: ");
    if (at == std::string::npos) return std::nullopt;
    int hours = 0;
    int minutes = 0;
    double seconds = 0.0;
    // The offset of 10 skips the "Duration: " prefix. All three fields must parse, or the result
    // is nothing.
    if (std::sscanf(output->c_str() + at + 10, "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return std::nullopt;
    // For example, 1:02:03.5 gives 3600 + 120 + 3.5 = 3723.5 seconds.
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

double PsnrOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Buffers of different sizes, or empty ones, give 0 dB instead of a ratio.
    if (a.size() != b.size() || a.empty()) return 0.0;
    double squares = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double d = static_cast<double>(a[i]) - b[i];
        squares += d * d;
    }
    if (squares == 0.0) return std::numeric_limits<double>::infinity();
    // This is 10 * log10(255^2 / MSE), with MSE = squares / size. If every byte differs by 1, the
    // MSE is 1 and the result is about 48.13 dB.
    return 10.0 * std::log10(255.0 * 255.0 * a.size() / squares);
}
