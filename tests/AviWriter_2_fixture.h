// Shared pieces of the writer component's tests: frame bitmaps with a moving picture, and a
// bitmap's picture as top-down BGR bytes to compare with decoded frames.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "AviWriter_2.h"
#include "platform/Graphics.h"

namespace writer_test {

// A smooth picture that moves from frame to frame, with a white square sliding across it: lossy
// codecs keep it well, and any frame mixed up with another is told apart.
inline std::uint32_t PatternRGB(int x, int y, int frame) {
    auto r = static_cast<std::uint32_t>(128 + 100 * std::sin((x + 6 * frame) / 40.0));
    auto g = static_cast<std::uint32_t>(128 + 100 * std::cos((y + 4 * frame) / 30.0));
    auto b = static_cast<std::uint32_t>(((x + y) / 4 + 3 * frame) & 0xFF);
    int squareX = 20 + 8 * frame;
    if (x >= squareX && x < squareX + 48 && y >= 100 && y < 148) return 0xFFFFFF;
    return r << 16 | g << 8 | b;
}

inline std::unique_ptr<TBitmap> PatternBitmap(int width, int height, int frame,
                                              TPixelFormat format = pf24bit) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->SetPixelRGB(x, y, PatternRGB(x, y, frame));
    return bitmap;
}

inline std::unique_ptr<TBitmap> SolidBitmap(int width, int height, std::uint32_t rgb) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->SetPixelRGB(x, y, rgb);
    return bitmap;
}

// The picture as FFmpeg's bgr24 output lays it out: top row first, no row padding.
inline std::vector<std::uint8_t> TopDownBgr(const TBitmap& bitmap) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::uint32_t rgb = bitmap.PixelRGB(x, y);
            bytes.push_back(static_cast<std::uint8_t>(rgb));
            bytes.push_back(static_cast<std::uint8_t>(rgb >> 8));
            bytes.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
    return bytes;
}

inline std::uint32_t RGBAt(const std::vector<std::uint8_t>& bgr, int width, int x, int y) {
    std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t{bgr[at + 2]} << 16 | std::uint32_t{bgr[at + 1]} << 8 | bgr[at];
}

// A writer set up for the compressed route the way the conversion run sets it.
inline void SetUpCompressed(TAviWriter_2& writer, const std::string& code, const std::string& path,
                            int width = 544, int height = 400) {
    writer.SetWidth(width);
    writer.SetHeight(height);
    writer.FrameTime = 40;
    writer.Stretch = false;
    writer.filename = path;
    writer.SelectCompressor(code);
}

// The message of the Exception a call raises; empty when it raises none.
template <typename Call>
std::string MessageOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace writer_test
