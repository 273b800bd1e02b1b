// BitmapData objects: a script object that owns a pixel surface until dispose(). Every live
// surface of a movie counts against one budget, so that a script making bitmaps in a loop
// gets refusals instead of exhausting memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/BitmapCharacter.h"
#include "swf/avm1/Runtime.h"
#include "swf/bitmap/BitmapSurface.h"

namespace swf::avm1 {

struct PixelBudget {
    static constexpr std::int64_t kMaxLivePixels = 64LL * 1024 * 1024;
    std::int64_t live = 0;
};

class BitmapDataObject : public Object {
  public:
    BitmapDataObject(Object* prototype, bool caseless, std::shared_ptr<PixelBudget> budget)
        : Object(prototype, caseless), classPrototype(prototype), budget_(std::move(budget)) {}
    ~BitmapDataObject() override;
    ObjectKind Kind() const override { return ObjectKind::Other; }

    // Takes the surface when the budget allows it; false (and nothing kept) otherwise.
    bool Adopt(std::unique_ptr<BitmapSurface> surface);
    void Dispose();
    // Null once disposed.
    BitmapSurface* Surface() const { return surface_.get(); }
    // The pixels for fills and attached bitmaps drawn with them: one image per object, kept
    // until the object goes (drawings point at it) and counted against the budget; null when
    // it is spent. It follows the bitmap: a method that may change the pixels has it copied
    // again once the frame's scripts are done, and empty once the bitmap is disposed.
    const DecodedImage* Snapshot();
    void ViewMayChange(Runtime& rt);
    // BitmapData.prototype, for the bitmaps methods of this one make.
    Object* const classPrototype;
    const std::shared_ptr<PixelBudget>& Budget() const { return budget_; }

  private:
    std::shared_ptr<PixelBudget> budget_;
    std::unique_ptr<BitmapSurface> surface_;
    void RefreshView();

    std::unique_ptr<DecodedImage> view_;
    std::int64_t viewPixels_ = 0;  // counted against the budget
    bool refreshQueued_ = false;
};

// The surface of a live BitmapData, or null for anything else (other objects, disposed).
BitmapSurface* SurfaceOf(const Value& v);
BitmapDataObject* AsBitmapData(Object* o);
// A new BitmapData holding `surface`, of the class and budget of `like`; undefined when the
// budget refuses it.
Value NewBitmapData(Runtime& rt, const BitmapDataObject& like,
                    std::unique_ptr<BitmapSurface> surface);

// Script numbers as pixel coordinates: NaN and infinities count as 0.
std::int32_t PixelInt(Runtime& rt, const Value& v);
// A flash.geom.Rectangle-like object's x, y, width, height, read through the runtime.
struct PixelRect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
};
PixelRect ReadRect(Runtime& rt, Object* o);
// The rectangle clipped to the surface's bounds (may come out empty).
PixelRect ClipRect(PixelRect r, const BitmapSurface& s);
// The part of `r` of `source` that, moved to `(dx, dy)`, lands inside `target`: its first
// source pixel, its first target pixel and its size (zero when nothing lands). Loops over it
// stay within both surfaces whatever numbers a script gives.
struct CopyArea {
    int sx = 0, sy = 0, tx = 0, ty = 0, w = 0, h = 0;
};
CopyArea ClipCopy(const PixelRect& r, std::int32_t dx, std::int32_t dy, const BitmapSurface& source,
                  const BitmapSurface& target);

// Entry points: flash.display.BitmapData and flash.filters on _global, attachBitmap on clips.
void RegisterBitmapData(Runtime& rt);
void RegisterFilterClasses(Runtime& rt);

void RegisterBitmapDataEffects(Runtime& rt, Object* proto);
Value PixelDissolve(Runtime& rt, Object* self, Args& args);
void RegisterAttachBitmap(Runtime& rt);

}  // namespace swf::avm1
