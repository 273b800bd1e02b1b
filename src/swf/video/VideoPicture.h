// A decoded video picture made drawable: premultiplied BGRA, as bitmaps are kept.
#pragma once

#include "swf/BitmapCharacter.h"

struct AVFrame;

namespace swf {

// Converts the top-left width x height of `picture` into `out`, reusing out's pixel memory.
// YUV pictures are read as limited-range BT.601 with each chroma sample covering a 2 x 2 block
// of pixels, in the reference player's 14-bit fixed point. False for a pixel layout the
// stream's codecs do not produce, or for a size beyond what a bitmap may have.
bool ConvertPicture(const AVFrame& picture, int width, int height, DecodedImage& out);

}  // namespace swf
