// Test helpers for the Video for Windows stand-in: a moving test picture in the frame formats
// the compressors take, a recording written through the AVI file services the way the writer
// component does it, and the stream facts a reader sees that the shared read-back helper does
// not report (the handler code and which frames are key frames).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vfw/Vfw.h"

namespace vfwtest {

// Top-down BGR picture of frame `frame`: gradients that move and a bright square that travels,
// so that both intra and inter coding have something to do. With `paletted` every pixel takes
// one of the colours of Palette().
inline std::vector<std::uint8_t> Picture(int width, int height, int frame, bool paletted) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3);
    int squareX = (frame * 7) % (width - 48 > 0 ? width - 48 : 1);
    int squareY = (frame * 5) % (height - 48 > 0 ? height - 48 : 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int b = (x + frame * 4) % 256;
            int g = (y * 2 + frame * 3) % 256;
            int r = ((x + y) / 2 + frame * 2) % 256;
            if (x >= squareX && x < squareX + 48 && y >= squareY && y < squareY + 48)
                b = g = r = 240;
            if (paletted) {
                b = b / 43 * 51;
                g = g / 43 * 51;
                r = r / 43 * 51;
            }
            std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(b);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(r);
        }
    }
    return bgr;
}

// 6 x 6 x 6 colour cube: component levels 0, 51, ..., 255, blue fastest.
inline std::vector<RGBQUAD> Palette() {
    std::vector<RGBQUAD> colours(256, RGBQUAD{0, 0, 0, 0});
    for (int i = 0; i < 216; ++i) {
        colours[i] = RGBQUAD{static_cast<BYTE>(i % 6 * 51), static_cast<BYTE>(i / 6 % 6 * 51),
                             static_cast<BYTE>(i / 36 * 51), 0};
    }
    return colours;
}

inline BITMAPINFOHEADER DibHeader(int width, int height, int bits) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>((width * bits + 31) / 32 * 4 * std::abs(height));
    return header;
}

// The frame format as AVIStreamSetFormat takes it: the header, then the colour table. A negative
// height stands for rows stored top-down.
inline std::vector<std::uint8_t> FormatBlock(int width, int height, int bits) {
    BITMAPINFOHEADER header = DibHeader(width, height, bits);
    std::vector<std::uint8_t> block(sizeof header);
    std::memcpy(block.data(), &header, sizeof header);
    if (bits == 8) {
        std::vector<RGBQUAD> colours = Palette();
        auto* bytes = reinterpret_cast<const std::uint8_t*>(colours.data());
        block.insert(block.end(), bytes, bytes + colours.size() * sizeof(RGBQUAD));
    }
    return block;
}

// The picture as a device-independent bitmap of 8 (palette indices), 24 or 32 bits, rows
// bottom-up, or top-down when topDown.
inline std::vector<std::uint8_t> DibPixels(const std::vector<std::uint8_t>& bgr, int width,
                                           int height, int bits, bool topDown = false) {
    std::size_t stride = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
    std::vector<std::uint8_t> dib(stride * height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &dib[stride * (topDown ? y : height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            if (bits == 8) {
                row[x] = static_cast<std::uint8_t>(p[0] / 51 + p[1] / 51 * 6 + p[2] / 51 * 36);
            } else {
                std::uint8_t* q = &row[static_cast<std::size_t>(x) * (bits / 8)];
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                if (bits == 32) q[3] = 0;
            }
        }
    }
    return dib;
}

struct RecordingRequest {
    FOURCC code = 0;
    int width = 544;
    int height = 400;
    int bits = 24;
    bool topDown = false;
    int frames = 30;
    DWORD scale = 40;
    DWORD rate = 1000;
    DWORD quality = 5000;
    DWORD keyFrameEvery = 25;
};

// What each step of a recording answered; the first failure stops it.
struct RecordingResults {
    HRESULT open = AVIERR_OK;
    HRESULT stream = AVIERR_OK;
    HRESULT compressed = AVIERR_OK;
    HRESULT format = AVIERR_OK;
    HRESULT write = AVIERR_OK;
    int framesWritten = 0;
    bool Succeeded() const {
        return open == AVIERR_OK && stream == AVIERR_OK && compressed == AVIERR_OK &&
               format == AVIERR_OK && write == AVIERR_OK;
    }
};

// Writes the moving picture through the AVI file services in the order the writer component
// uses, then releases compressed stream, video stream and file.
inline RecordingResults Record(const std::string& path, const RecordingRequest& request) {
    RecordingResults results;
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    PAVISTREAM compressed = nullptr;
    results.open = AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr);
    if (results.open == AVIERR_OK) {
        AVISTREAMINFOA info{};
        info.fccType = streamtypeVIDEO;
        info.fccHandler = request.code;
        info.dwScale = request.scale;
        info.dwRate = request.rate;
        info.dwQuality = request.quality;
        info.rcFrame = RECT{0, 0, request.width, request.height};
        results.stream = AVIFileCreateStream(file, &video, &info);
    }
    if (results.open == AVIERR_OK && results.stream == AVIERR_OK) {
        AVICOMPRESSOPTIONS options{};
        options.fccType = streamtypeVIDEO;
        options.fccHandler = request.code;
        options.dwKeyFrameEvery = request.keyFrameEvery;
        options.dwQuality = request.quality;
        options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
        results.compressed = AVIMakeCompressedStream(&compressed, video, &options, nullptr);
    }
    if (results.Succeeded()) {
        std::vector<std::uint8_t> format = FormatBlock(
            request.width, request.topDown ? -request.height : request.height, request.bits);
        results.format =
            AVIStreamSetFormat(compressed, 0, format.data(), static_cast<LONG>(format.size()));
    }
    for (int i = 0; results.Succeeded() && i < request.frames; ++i) {
        std::vector<std::uint8_t> dib =
            DibPixels(Picture(request.width, request.height, i, request.bits == 8), request.width,
                      request.height, request.bits, request.topDown);
        results.write = AVIStreamWrite(compressed, i, 1, dib.data(), static_cast<LONG>(dib.size()),
                                       AVIIF_KEYFRAME, nullptr, nullptr);
        if (results.write == AVIERR_OK) ++results.framesWritten;
    }
    if (compressed != nullptr) AVIStreamRelease(compressed);
    if (video != nullptr) AVIStreamRelease(video);
    if (file != nullptr)
        while (AVIFileRelease(file) > 0) {
        }
    return results;
}

inline std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

// The handler code the first video stream's header names ("MJPG", "H264", ...).
inline std::string HandlerCodeOf(const std::string& path) {
    auto output = CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=codec_tag_string -of csv=p=0 '" +
        path + "'");
    if (!output) return {};
    std::string code = *output;
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
    return code;
}

// For every stored frame of the first video stream, whether the index marks it a key frame.
inline std::vector<bool> KeyFramesOf(const std::string& path) {
    auto output = CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries packet=flags "
        "-of csv=p=0 '" +
        path + "'");
    std::vector<bool> keys;
    if (!output) return keys;
    std::istringstream lines(*output);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) keys.push_back(line[0] == 'K');
    return keys;
}

// Longest run from one key frame to the next (or to the end); 0 without frames.
inline int LongestKeyFrameDistance(const std::vector<bool>& keys) {
    int longest = 0;
    int since = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        since = keys[i] ? 1 : since + 1;
        if (since > longest) longest = since;
    }
    return longest;
}

inline std::string TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / "tesmarin-vfw-tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace vfwtest
