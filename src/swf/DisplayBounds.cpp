#include "swf/DisplayBounds.h"

#include <algorithm>

#include "swf/DrawingShape.h"
#include "swf/text/EditTextCharacter.h"
#include "swf/vector/MorphShapeCharacter.h"
#include "swf/vector/ShapeCharacter.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

namespace {

Box FromRect(const Rect& r) {
    return {static_cast<double>(r.xMin), static_cast<double>(r.yMin), static_cast<double>(r.xMax),
            static_cast<double>(r.yMax)};
}

void Grow(std::optional<Box>& into, const Box& box) {
    if (!into) {
        into = box;
        return;
    }
    into->xMin = std::min(into->xMin, box.xMin);
    into->yMin = std::min(into->yMin, box.yMin);
    into->xMax = std::max(into->xMax, box.xMax);
    into->yMax = std::max(into->yMax, box.yMax);
}

std::optional<Box> CharacterBounds(const DisplayObject& object) {
    const Character* c = object.character.get();
    if (!c) return std::nullopt;
    switch (c->Kind()) {
        case CharacterKind::Shape:
            return FromRect(static_cast<const ShapeCharacter*>(c)->Bounds());
        case CharacterKind::MorphShape:
            return FromRect(static_cast<const MorphShapeCharacter*>(c)->BoundsAt(object.ratio));
        case CharacterKind::StaticText:
            return FromRect(static_cast<const TextCharacter*>(c)->Bounds());
        case CharacterKind::EditText: {
            // A field scripts changed covers what they made of it (moved edges, its own size).
            const EditTextCharacter* text = object.scriptText
                                                ? object.scriptText.get()
                                                : static_cast<const EditTextCharacter*>(c);
            return FromRect(text->Definition().bounds);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

Box MapBox(const Box& box, const Matrix& m) {
    const double xs[4] = {box.xMin, box.xMax, box.xMin, box.xMax};
    const double ys[4] = {box.yMin, box.yMin, box.yMax, box.yMax};
    Box out{m.MapX(xs[0], ys[0]), m.MapY(xs[0], ys[0]), m.MapX(xs[0], ys[0]), m.MapY(xs[0], ys[0])};
    for (int i = 1; i < 4; ++i) {
        const double x = m.MapX(xs[i], ys[i]), y = m.MapY(xs[i], ys[i]);
        out.xMin = std::min(out.xMin, x);
        out.xMax = std::max(out.xMax, x);
        out.yMin = std::min(out.yMin, y);
        out.yMax = std::max(out.yMax, y);
    }
    return out;
}

std::optional<Box> ListBounds(const DisplayList& list, const DrawingShape* drawing) {
    std::optional<Box> bounds;
    if (drawing && !drawing->Empty()) Grow(bounds, FromRect(drawing->Bounds()));
    for (const auto& [depth, child] : list) {
        if (const auto inner = ContentBounds(child)) Grow(bounds, MapBox(*inner, child.matrix));
    }
    return bounds;
}

std::optional<Box> ContentBounds(const DisplayObject& object) {
    if (object.character && object.character->Kind() == CharacterKind::Sprite)
        return ListBounds(object.children, object.drawing.get());
    return CharacterBounds(object);
}

}  // namespace swf
