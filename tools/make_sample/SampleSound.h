// The sample movie's sound: a generated tune streamed with the frames, and short event sounds
// (a bell each time the wheel comes round, a low knock on every fourth beat).
#pragma once

#include "support/SwfBuilder.h"

namespace sample_sound {

// The movie runs at 25 frames per second. Definitions and the stream's head, before the first
// frame. Ids from firstId on are taken.
void Define(tesmarin::test::TagList& movie, std::uint16_t firstId);
// The stream block and the sounds started in `frame`, before its ShowFrame.
void AddToFrame(tesmarin::test::TagList& movie, std::uint16_t firstId, int frame);

}  // namespace sample_sound
