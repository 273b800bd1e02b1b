// Box blur as the reference player does it: the average of a box of pixels, repeated once per
// pass. Each line is a running sum, so the cost does not depend on the box's size. Pixels
// beyond the buffer count as transparent.
#pragma once

#include <cstdint>

#include "swf/render/filters/PixelPool.h"

namespace swf {

// The box a blur amount (in output pixels) stands for: `before` pixels before the centre and
// `after` pixels after it. An amount under 2 leaves that axis alone.
struct BoxSpan {
    int before = 0, after = 0;
    int Size() const { return before + after + 1; }
};
BoxSpan BoxFor(double blur);

// How far `passes` passes of a blur reach past the object on each side.
int BlurReach(double blur, int passes);

// Premultiplied ARGB pixels, rows `stride` pixels apart.
void BlurPixels(std::uint32_t* pixels, int width, int height, int stride, double blurX,
                double blurY, int passes, PixelPool& pool);

// One byte per pixel, rows `width` bytes apart.
void BlurAlpha(std::uint8_t* alpha, int width, int height, double blurX, double blurY, int passes,
               PixelPool& pool);

}  // namespace swf
