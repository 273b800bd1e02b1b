// Putting masked content back: the content layer is shown through the mask layer's coverage.
#pragma once

#include "swf/render/Canvas.h"

namespace swf {

// dst = content * coverage + dst * (1 - content alpha * coverage), coverage being the mask's
// alpha. All three canvases have the same size.
void CompositeMasked(const Canvas& content, const Canvas& mask, Canvas& dst);

}  // namespace swf
