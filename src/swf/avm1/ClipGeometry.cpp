// Clip geometry for scripts: _width and _height, getBounds. Sizes come from the engine's own
// shape bounds through the clips' matrices.
#include <cmath>

#include "swf/avm1/MovieScripts.h"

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
    return m;
}

Value MovieScripts::Size(ClipObject& clip, bool height) {
    const auto own = OwnBounds(clip);
    if (!own) return Value(0.0);
    DisplayObject* d = Display(clip);
    const Box box = d ? MapBox(*own, d->matrix) : *own;
    // Bounds are whole twips in the reference.
    const double twips = height ? std::round(box.yMax) - std::round(box.yMin)
                                : std::round(box.xMax) - std::round(box.xMin);
    return Value(twips / kTwipsPerPixel);
}

void MovieScripts::SetSize(ClipObject& clip, bool height, double pixels) {
    DisplayObject* d = Display(clip);
    const auto own = OwnBounds(clip);
    if (!d || !own) return;
    const double local = height ? own->yMax - own->yMin : own->xMax - own->xMin;
    if (local <= 0) return;
    // The new scale along that axis keeps the axis's direction (rotation and skew stay).
    Matrix& m = d->matrix;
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

namespace {

bool Invert(const Matrix& s, Matrix& out) {
    const double det = s.a * s.d - s.b * s.c;
    if (det == 0) return false;
    out = Matrix{s.d / det,
                 -s.b / det,
                 -s.c / det,
                 s.a / det,
                 (s.c * s.ty - s.d * s.tx) / det,
                 (s.b * s.tx - s.a * s.ty) / det};
    return true;
}

}  // namespace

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
    Matrix m = ToStage(clip);
    if (space) {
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

}  // namespace swf::avm1
