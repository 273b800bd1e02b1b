// The sample's embedded video: a short screen-video clip of a ball bouncing in a little screen,
// played over and over by the placement's ratio.
#pragma once

#include "support/SwfBuilder.h"

namespace tesmarin::sample {

// DefineVideoStream and every VideoFrame tag of the clip.
void DefineVideo(test::TagList& movie, std::uint16_t id);

// Places the clip at `depth` in the first frame and shows the clip frame due at `frame`.
void PlaceVideo(test::TagList& movie, std::uint16_t id, std::uint16_t depth, int frame);

}  // namespace tesmarin::sample
