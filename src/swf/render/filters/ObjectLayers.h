// Objects drawn through a layer of their own: filtered, blended or cached clips. The object is
// drawn into an empty frame-sized canvas; the part it covers, grown by its filters' reach, is
// then filtered, coloured by its colour transform and blended onto what lies under it.
#pragma once

#include <memory>
#include <vector>

#include "swf/DisplayTree.h"
#include "swf/render/Canvas.h"
#include "swf/render/filters/FilterEffects.h"
#include "swf/render/filters/PixelPool.h"

namespace swf {

// Filters, a blend mode other than normal, bitmap caching or an opaque background.
bool NeedsOwnLayer(const DisplayObject& obj);
// Drawn as a bitmap: filters or the cache flag. Such a bitmap sits on whole output pixels; an
// opaque background alone is drawn in place.
bool DrawnAsBitmap(const DisplayObject& obj);

class ObjectLayers {
  public:
    // Layers nest (a filtered clip inside a blended one); deeper than this is drawn directly.
    static constexpr std::size_t kMaxDepth = 8;

    bool CanBegin() const { return depth_ < kMaxDepth; }
    // An empty canvas of the frame's size for the next object.
    Canvas& Begin(int width, int height);
    // Puts the object drawn since Begin onto dst; `toDevice` is the matrix it was drawn with,
    // `cx` its whole colour transform, held back while drawing so that it applies to the
    // filtered result.
    void End(const DisplayObject& obj, const Matrix& toDevice, const ColorTransform& cx,
             FilterScale scale, Canvas& dst);

  private:
    std::vector<std::unique_ptr<Canvas>> canvases_;
    std::size_t depth_ = 0;
    PixelPool pool_;
};

}  // namespace swf
