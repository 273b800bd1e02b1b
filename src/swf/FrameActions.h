// The one kind of frame action the timeline player honours: a plain stop(). Movies use it
// everywhere to hold a sprite on a frame (a clip that plays once, the states of a menu), and
// leaving it out would set such sprites looping. Nothing else in the actions is run.
#pragma once

#include "swf/BitReader.h"

namespace swf {

// True when the DoAction body calls stop() before anything that could make the call
// conditional or send the playhead elsewhere (branches, function definitions, exception and
// with blocks, gotos), in which case the stop is not trusted.
bool ActionsStopUnconditionally(BitReader actions);

}  // namespace swf
