// Draws a placed video stream: the picture of the frame its ratio names, stretched over the
// stream's declared box like a clipped bitmap fill, through the placement's matrix and colour
// transform.
#pragma once

#include <cstdint>

#include "swf/Character.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/vector/ShapeGeometry.h"
#include "swf/video/VideoPlayback.h"

namespace swf {

class VideoDrawer {
  public:
    VideoDrawer();

    // Nothing is drawn for a stream without a picture at this ratio.
    void Draw(const CharacterPtr& character, std::uint16_t ratio, const DrawContext& dc,
              ShapeDrawer& drawer, Canvas& canvas);

  private:
    VideoPlayback playback_;
    ShapeGeometry box_;  // one rectangle with one bitmap fill, reshaped for each draw
};

}  // namespace swf
