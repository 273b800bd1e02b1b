// Objects drawn through a layer of their own: filtered, blended or cached clips. The object is
// drawn into an empty canvas as big as what it is put onto, grown on every side by its filters'
// reach so that parts lying off the edge still cast their shadows and glows onto it; the part it
// covers, grown by that reach, is then filtered, coloured by its colour transform and blended
// onto what lies under it.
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
// Alpha and erase act on the layer of an ancestor; with none (the stage itself) the object is
// not drawn at all rather than punching through the stage.
bool NeedsLayerAbove(const DisplayObject& obj);
// Drawn as a bitmap: filters or the cache flag. Such a bitmap sits on whole output pixels; an
// opaque background alone is drawn in place.
bool DrawnAsBitmap(const DisplayObject& obj);

class ObjectLayers {
  public:
    // Layers nest (a filtered clip inside a blended one); deeper than this is drawn directly.
    static constexpr std::size_t kMaxDepth = 8;

    bool CanBegin() const { return depth_ < kMaxDepth; }
    // Whether the object being drawn lies inside some object's own layer.
    bool InsideLayer() const { return depth_ > 0; }
    // An empty canvas for the next object, to be put onto `dst`: dst's size grown by the
    // object's filters' reach. The object is drawn into it moved by the returned offset (the
    // canvas's left and top margins).
    Canvas& Begin(const DisplayObject& obj, FilterScale scale, const Canvas& dst, Margins& offset);
    // Puts the object drawn since Begin onto dst; `toDevice` is the matrix it was drawn with
    // (the offset included), `cx` its whole colour transform, held back while drawing so that
    // it applies to the filtered result.
    void End(const DisplayObject& obj, const Matrix& toDevice, const ColorTransform& cx,
             FilterScale scale, Canvas& dst);

  private:
    std::vector<std::unique_ptr<Canvas>> canvases_;
    std::vector<Margins> offsets_;  // the margins of each open layer
    std::size_t depth_ = 0;
    PixelPool pool_;
};

}  // namespace swf
