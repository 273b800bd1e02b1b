// The H.263 deblocking filter (ITU-T H.263 Annex J) run over a decoded picture: across every
// 8 x 8 block edge of the luma and chroma planes, first the horizontal edges and then the
// vertical ones, with the strength the frame's quantiser gives. The reference player applies it
// to Sorenson frames whose header or stream asks for it.
#pragma once

#include <cstdint>

namespace swf {

struct PlaneView {
    std::uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

void DeblockPlane(const PlaneView& plane, int quantiser);

}  // namespace swf
