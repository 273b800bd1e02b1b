// Reads an AVI file back through the FFmpeg command-line tools, the way any player would, so
// that tests check what a reader sees rather than the bytes the writer meant to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AviVideoFacts {
    std::string codec;  // FFmpeg's codec name, e.g. "mjpeg", "h264", "rawvideo"
    int width = 0;
    int height = 0;
    int frames = 0;  // frames actually decoded, not the count the headers claim
    double fps = 0.0;
};

// Facts of the first video stream; nothing when FFmpeg cannot open the file.
std::optional<AviVideoFacts> ProbeAviVideo(const std::string& path);

// Every frame of the first video stream decoded to top-down BGR, width * height * 3 bytes each;
// empty when the file cannot be decoded.
std::vector<std::vector<std::uint8_t>> DecodeAviFramesBgr(const std::string& path, int width,
                                                          int height);

// Positions (from 0) of the key frames of the first video stream, in order; empty when the file
// cannot be read.
std::vector<int> KeyFramePositions(const std::string& path);

// The video frame count MediaInfo reports for the first video stream; nothing when it reports
// none.
std::optional<long> MediaInfoFrameCount(const std::string& path);

// The duration GStreamer's discoverer reports for the file, in seconds; nothing when it cannot
// tell.
std::optional<double> DiscoveredDurationSeconds(const std::string& path);

// Peak signal-to-noise ratio of two equally long 8-bit buffers in decibels; infinity when equal.
double PsnrOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
