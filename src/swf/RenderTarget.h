// Pixel memory the renderer draws into, owned by the caller. Rows may run bottom-up in memory
// (a negative stride), as device-independent bitmaps store them.
#pragma once

#include <cstdint>

namespace swf {

enum class PixelLayout {
    Bgra32,  // premultiplied B, G, R, A bytes (cairo's ARGB32 on little-endian)
    Bgr24    // B, G, R bytes
};

struct RenderTarget {
    std::uint8_t* topRow = nullptr;  // first byte of the top row
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the one below; negative for bottom-up memory
    PixelLayout layout = PixelLayout::Bgra32;
};

enum class RenderQuality { Low, Medium, High, Best };

}  // namespace swf
