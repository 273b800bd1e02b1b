/*
 * Measures where content lands in device pixels. Measure walks a display object and its sprite
 * children, maps each character's bounds rectangle through the composed matrix, and grows one box
 * from the mapped corners. CachedBitmapMatrix uses that box to move the content's top-left corner
 * onto a whole pixel.
 */
#include "swf/render/filters/ContentBounds.h"

#include <algorithm>
#include <cmath>

#include "swf/DrawingShape.h"
#include "swf/text/EditTextCharacter.h"
#include "swf/vector/MorphShapeCharacter.h"
#include "swf/vector/ShapeCharacter.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

namespace {

// Sprites nested deeper than this are not measured.
constexpr int kMaxDepth = 64;

// All four corners are mapped, because rotation or skew can put any corner at an extreme.
void Include(std::optional<DeviceBox>& box, const Rect& r, const Matrix& m) {
    const double xs[2] = {static_cast<double>(r.xMin), static_cast<double>(r.xMax)};
    const double ys[2] = {static_cast<double>(r.yMin), static_cast<double>(r.yMax)};
    for (double x : xs) {
        for (double y : ys) {
            const double dx = m.MapX(x, y), dy = m.MapY(x, y);
            // The first corner seeds the box, so an empty optional still means nothing was
            // measured.
            if (!box) {
                box = DeviceBox{dx, dy, dx, dy};
                continue;
            }
            box->xMin = std::min(box->xMin, dx);
            box->yMin = std::min(box->yMin, dy);
            box->xMax = std::max(box->xMax, dx);
            box->yMax = std::max(box->yMax, dy);
        }
    }
}

void Measure(const DisplayObject& obj, const Matrix& m, std::optional<DeviceBox>& box, int depth) {
    if (!obj.character || depth > kMaxDepth) return;
    const Character* c = obj.character.get();
    switch (c->Kind()) {
        case CharacterKind::Shape:
            if (const auto* s = dynamic_cast<const ShapeCharacter*>(c))
                Include(box, s->Bounds(), m);
            break;
        case CharacterKind::MorphShape:
            if (const auto* s = dynamic_cast<const MorphShapeCharacter*>(c)) {
                // A morph shape is measured at the object's current ratio.
                Include(box, s->BoundsAt(obj.ratio), m);
            }
            break;
        case CharacterKind::StaticText:
            if (const auto* t = dynamic_cast<const TextCharacter*>(c)) Include(box, t->Bounds(), m);
            break;
        case CharacterKind::EditText:
            if (const auto* t = dynamic_cast<const EditTextCharacter*>(c)) {
                Include(box, t->Definition().bounds, m);
            }
            break;
        case CharacterKind::Sprite:
            if (obj.drawing && !obj.drawing->Empty()) Include(box, obj.drawing->Bounds(), m);
            for (const auto& [d, child] : obj.children) {
                // Children with a non-zero clipDepth are left out. Each child's matrix applies
                // before its parent's.
                if (child.clipDepth == 0) Measure(child, m * child.matrix, box, depth + 1);
            }
            break;
        default:
            break;
    }
}

}  // namespace

std::optional<DeviceBox> ContentBounds(const DisplayObject& obj, const Matrix& toDevice) {
    std::optional<DeviceBox> box;
    Measure(obj, toDevice, box, 0);
    return box;
}

Matrix CachedBitmapMatrix(const DisplayObject& obj, const Matrix& toDevice) {
    const auto box = ContentBounds(obj, toDevice);
    if (!box) return toDevice;
    Matrix m = toDevice;
    // Example: xMin 10.3 rounds to 10, so tx moves by -0.3 and the box's left edge lands on 10.0.
    m.tx += std::round(box->xMin) - box->xMin;
    m.ty += std::round(box->yMin) - box->yMin;
    return m;
}

}  // namespace swf
