// Clip geometry for scripts: _width and _height, getBounds, hitTest. Sizes come from the engine's
// own shape bounds through the clips' matrices.
#include <cmath>

#include "swf/avm1/MovieScripts.h"
#include "swf/avm1/ScriptMask.h"
#include "swf/render/Paint.h"

namespace swf::avm1 {

namespace {

// Twips of the far corner an empty clip reports (0x7FFFFFF), as the reference does.
constexpr double kEmptyCorner = 134217727;

double ScaleOf(double a, double b) {
    return std::sqrt(a * a + b * b);
}

}  // namespace

std::optional<Box> MovieScripts::OwnBounds(ClipObject& clip) {
    if (!Alive(clip)) return std::nullopt;
    if (DisplayObject* d = Display(clip)) return ContentBounds(*d);
    return ListBounds(player_.Stage(), player_.stageDrawing.get());
}

Matrix MovieScripts::ToStage(ClipObject& clip) {
    Matrix m;
    for (ClipObject* c = &clip; c && c->parent; c = c->parent)
        if (c->display) m = c->display->matrix * m;
    return player_.rootMatrix * m;
}

Matrix& MovieScripts::MatrixOf(ClipObject& clip) {
    DisplayObject* d = Display(clip);
    return d ? d->matrix : player_.rootMatrix;
}

bool MovieScripts::GetMatrix(ClipObject& clip, bool toStage, Matrix& out) {
    if (!Alive(clip)) return false;
    out = toStage ? ToStage(clip) : MatrixOf(clip);
    return true;
}

void MovieScripts::SetMatrix(ClipObject& clip, const Matrix& m) {
    if (!Alive(clip)) return;
    MatrixOf(clip) = m;
    if (DisplayObject* d = Display(clip)) d->scriptTransformed = true;
}

Value MovieScripts::Size(ClipObject& clip, bool height) {
    const auto own = OwnBounds(clip);
    if (!own) return Value(0.0);
    const Box box = MapBox(*own, MatrixOf(clip));
    // Bounds are whole twips in the reference.
    const double twips = height ? std::round(box.yMax) - std::round(box.yMin)
                                : std::round(box.xMax) - std::round(box.xMin);
    return Value(twips / kTwipsPerPixel);
}

void MovieScripts::SetSize(ClipObject& clip, bool height, double pixels) {
    const auto own = OwnBounds(clip);
    if (!own) {
        // Nothing to measure: the reference's scale comes out as no number, which leaves the
        // clip without size on both axes, whatever it holds later.
        Matrix& m = MatrixOf(clip);
        m.a = m.b = m.c = m.d = 0;
        return;
    }
    const double local = height ? own->yMax - own->yMin : own->xMax - own->xMin;
    if (local <= 0) return;
    // The new scale along that axis keeps the axis's direction (rotation and skew stay).
    Matrix& m = MatrixOf(clip);
    const double scale = pixels * kTwipsPerPixel / local;
    if (height) {
        const double old = ScaleOf(m.c, m.d);
        if (old > 0) {
            m.c *= scale / old;
            m.d *= scale / old;
        } else {
            m.c = 0;
            m.d = scale;
        }
    } else {
        const double old = ScaleOf(m.a, m.b);
        if (old > 0) {
            m.a *= scale / old;
            m.b *= scale / old;
        } else {
            m.a = scale;
            m.b = 0;
        }
    }
}

bool MovieScripts::MapPoint(ClipObject& clip, double& x, double& y, bool toLocal) {
    if (!Alive(clip)) return false;
    Matrix m = ToStage(clip);
    if (toLocal && !Invert(ToStage(clip), m)) return false;
    const double tx = x * kTwipsPerPixel, ty = y * kTwipsPerPixel;
    x = m.MapX(tx, ty) / kTwipsPerPixel;
    y = m.MapY(tx, ty) / kTwipsPerPixel;
    return true;
}

bool MovieScripts::Bounds(ClipObject& clip, ClipObject* space, double (&out)[4]) {
    if (!Alive(clip) || (space && !Alive(*space))) return false;
    const auto own = OwnBounds(clip);
    if (!own) {
        for (double& v : out) v = kEmptyCorner / kTwipsPerPixel;
        return true;
    }
    // In its own space a clip's box needs no matrix, not even one that cannot be inverted.
    Matrix m = space == &clip ? Matrix{} : ToStage(clip);
    if (space && space != &clip) {
        // Into `space`'s coordinates: the inverse of its matrix to the stage.
        Matrix inverse;
        if (!Invert(ToStage(*space), inverse)) return false;
        m = inverse * m;
    }
    const Box box = MapBox(*own, m);
    out[0] = std::round(box.xMin) / kTwipsPerPixel;
    out[1] = std::round(box.xMax) / kTwipsPerPixel;
    out[2] = std::round(box.yMin) / kTwipsPerPixel;
    out[3] = std::round(box.yMax) / kTwipsPerPixel;
    return true;
}

void MovieScripts::StartDrag(ClipObject& clip) {
    if (DisplayObject* d = Display(clip)) d->scriptTransformed = true;
}

std::optional<bool> MovieScripts::HitTest(ClipObject& clip, double x, double y, bool shape) {
    if (!Alive(clip)) return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // The point is in the root's coordinates.
    const Matrix& root = player_.rootMatrix;
    const double tx = x * kTwipsPerPixel, ty = y * kTwipsPerPixel;
    const double sx = root.MapX(tx, ty), sy = root.MapY(tx, ty);
    const Matrix toStage = ToStage(clip);
    if (!shape) {
        const auto own = OwnBounds(clip);
        if (!own) return false;
        const Box box = MapBox(*own, toStage);
        return sx >= box.xMin && sx <= box.xMax && sy >= box.yMin && sy <= box.yMax;
    }
    Matrix inverse;
    if (!Invert(toStage, inverse)) return false;
    const double lx = inverse.MapX(sx, sy), ly = inverse.MapY(sx, sy);
    DisplayObject* d = Display(clip);
    if (!d) return ListHitsShape(player_.Stage(), player_.stageDrawing.get(), lx, ly);
    if (!HitsShape(*d, lx, ly)) return false;
    // A mask the script gave the clip cuts its shape too.
    const auto mask = ScriptMaskOf(*d);
    if (!mask) return true;
    Matrix fromMask;
    if (!Invert(root * mask->parentToStage * mask->object->matrix, fromMask)) return false;
    return HitsShape(*mask->object, fromMask.MapX(sx, sy), fromMask.MapY(sx, sy));
}

std::optional<bool> MovieScripts::HitTest(ClipObject& clip, ClipObject& other) {
    if (!Alive(clip) || !Alive(other)) return std::nullopt;
    const auto a = OwnBounds(clip), b = OwnBounds(other);
    if (!a || !b) return false;
    const Box p = MapBox(*a, ToStage(clip)), q = MapBox(*b, ToStage(other));
    return p.xMin <= q.xMax && q.xMin <= p.xMax && p.yMin <= q.yMax && q.yMin <= p.yMax;
}

}  // namespace swf::avm1
