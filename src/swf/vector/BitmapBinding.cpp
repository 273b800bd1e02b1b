/*
 * Rebinds a shape's bitmap fills to whatever bitmap characters the lookup now returns for their
 * ids. A first read-only pass over every fill and line fill compares each fill's bound pointer
 * with the lookup's answer. Only when some differ is the geometry copied, rebound in a second pass
 * and wrapped in a new shape character with the same id and bounds.
 */
#include "swf/vector/BitmapBinding.h"

#include "swf/vector/ShapeCharacter.h"

namespace swf {

namespace {

// Anything the lookup returns that is not a bitmap counts as no bitmap, so such a fill is bound to
// null.
CharacterPtr CurrentBitmap(const FillStyle& fill, const CharacterLookup& lookup) {
    CharacterPtr c = lookup(fill.bitmapId);
    return c && c->Kind() == CharacterKind::Bitmap ? c : nullptr;
}

// Calls visit on every bitmap fill of the geometry.
template <typename Geometry, typename Visit>
void ForEachBitmapFill(Geometry& geometry, Visit&& visit) {
    for (auto& layer : geometry.layers) {
        for (auto& fill : layer.fills) {
            if (fill.type == FillStyle::Type::Bitmap) visit(fill);
        }
        for (auto& line : layer.lines) {
            if (line.hasFill && line.fill.type == FillStyle::Type::Bitmap) visit(line.fill);
        }
    }
}

}  // namespace

CharacterPtr BindBitmaps(const CharacterPtr& character, const CharacterLookup& lookup) {
    const auto* shape = dynamic_cast<const ShapeCharacter*>(character.get());
    if (!shape || !lookup) return character;
    bool stale = false;
    ForEachBitmapFill(shape->Geometry(), [&](const FillStyle& fill) {
        stale = stale || CurrentBitmap(fill, lookup) != fill.bitmap;
    });
    if (!stale) return character;
    ShapeGeometry bound = shape->Geometry();
    ForEachBitmapFill(bound, [&](FillStyle& fill) { fill.bitmap = CurrentBitmap(fill, lookup); });
    return std::make_shared<ShapeCharacter>(shape->Id(), shape->Bounds(), std::move(bound));
}

}  // namespace swf
