// Box blur as the reference player does it: the average over a box exactly as wide as the blur
// amount, centred on each pixel, repeated once per pass. A box of even width ends half-way
// through a pixel, which then counts half. Each line keeps a running sum, so the cost does not
// depend on the box's width. Pixels beyond the buffer count as transparent.
#pragma once

#include <cstdint>

#include "swf/render/filters/PixelPool.h"

namespace swf {

// The box for a blur amount in output pixels: `full` whole pixels on each side of the centre,
// then one pixel on each side weighted edgeWeight / 256. Amounts of 1 or less leave the axis
// alone (full 0, edgeWeight 0).
struct BoxKernel {
    int full = 0;
    std::uint32_t edgeWeight = 0;
    std::uint32_t width256 = 256;  // the whole box's weight, in 1/256
    bool Identity() const { return full == 0 && edgeWeight == 0; }
    int Reach() const { return full + (edgeWeight > 0 ? 1 : 0); }
};
BoxKernel BoxFor(double blur);

// How far `passes` passes of a blur reach past the object on each side.
int BlurReach(double blur, int passes);

// Premultiplied ARGB pixels, rows `stride` pixels apart.
void BlurPixels(std::uint32_t* pixels, int width, int height, int stride, double blurX,
                double blurY, int passes, PixelPool& pool);

// One byte per pixel, rows `width` bytes apart.
void BlurAlpha(std::uint8_t* alpha, int width, int height, double blurX, double blurY, int passes,
               PixelPool& pool);

}  // namespace swf
