/*
 * Works out the box a display object covers and whether a point hits it, both in the object's own
 * twips. ContentBounds and HitsShape choose by character kind and recurse into sprites through
 * ListBounds and ListHitsShape, mapping each child by its matrix. Boxes go out through the matrix
 * with MapBox, while hit points come in through the inverted matrix. Fills are tested by winding
 * counts over edges cut into straight pieces, and strokes by the distance to those pieces. Masks
 * in a display list decide whether the depths they cover can be hit.
 */
#include "swf/DisplayBounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "swf/DrawingShape.h"
#include "swf/render/Paint.h"
#include "swf/text/EditTextCharacter.h"
#include "swf/vector/FontCharacter.h"
#include "swf/vector/MorphShapeCharacter.h"
#include "swf/vector/ShapeCharacter.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

namespace {

Box FromRect(const Rect& r) {
    return {static_cast<double>(r.xMin), static_cast<double>(r.yMin), static_cast<double>(r.xMax),
            static_cast<double>(r.yMax)};
}

// An empty `into` takes the box as it is; after that it only widens to the union.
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

// Gives a box only for shapes, morphs, static and edit text; sprites are handled by ContentBounds,
// and any other kind gives nothing.
std::optional<Box> CharacterBounds(const DisplayObject& object) {
    const Character* c = object.character.get();
    if (!c) return std::nullopt;
    switch (c->Kind()) {
        case CharacterKind::Shape:
            return FromRect(static_cast<const ShapeCharacter*>(c)->Bounds());
        case CharacterKind::MorphShape:
            // Always frame 0 of the morph, whatever the object's ratio.
            return FromRect(static_cast<const MorphShapeCharacter*>(c)->BoundsAt(0));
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

// Calls `piece` with each straight piece of the edge: curves are cut into pieces about a pixel
// long, fine enough for a point test.
template <typename Piece>
void ForEachPiece(const ShapeEdge& e, Piece&& piece) {
    if (!e.curve) {
        piece(e.x0, e.y0, e.x1, e.y1);
        return;
    }
    // The control polygon's length is at least the curve's length, so it bounds the piece count
    // from above.
    const double length =
        std::hypot(e.cx - e.x0, e.cy - e.y0) + std::hypot(e.x1 - e.cx, e.y1 - e.cy);
    // One piece per 20 twips (a pixel), kept between 2 and 64: a polygon 400 twips long gives 20
    // pieces, one 10 twips long still gives 2.
    const int n = std::clamp(static_cast<int>(length / 20), 2, 64);
    double px = e.x0, py = e.y0;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        const double x = u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1;
        const double y = u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1;
        piece(px, py, x, y);
        px = x;
        py = y;
    }
}

// How the piece crosses the ray from (x, y) towards +x: +1 going down, -1 going up, 0 not.
int Crossing(double x0, double y0, double x1, double y1, double x, double y) {
    // Half-open test: a piece counts only if exactly one end lies at or above y, so a vertex
    // shared by two pieces is crossed once, not twice, and horizontal pieces never count.
    if ((y0 <= y) == (y1 <= y)) return 0;
    // The x where the piece meets the horizontal line through the point; only crossings strictly
    // to the right of the point count.
    const double at = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
    if (at <= x) return 0;
    return y1 > y0 ? 1 : -1;
}

double DistanceSquared(double x0, double y0, double x1, double y1, double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    // Projects the point onto the piece; t is clamped to 0..1 so points beyond an end measure to
    // that end. A zero-length piece measures to its start.
    double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
    return ex * ex + ey * ey;
}

// Fill and line indices on edges are 1-based; 0 means none. The winding vector has one extra slot
// so fill indices index it directly, and slot 0 is never counted.
bool LayerHits(const ShapeLayer& layer, bool nonZero, double x, double y) {
    // Winding of each fill style around the point; an edge adds to the fill on its right and
    // takes from the one on its left.
    std::vector<int> winding(layer.fills.size() + 1, 0);
    const auto count = [&](std::uint16_t fill, int by) {
        // Indices past the layer's fill list are ignored rather than counted.
        if (fill > 0 && fill < winding.size()) winding[fill] += by;
    };
    for (const ShapeEdge& e : layer.edges) {
        // An edge with the same fill on both sides adds and takes the same amount, so it is
        // skipped.
        if (e.fill0 != e.fill1) {
            ForEachPiece(e, [&](double x0, double y0, double x1, double y1) {
                if (const int c = Crossing(x0, y0, x1, y1, x, y)) {
                    count(e.fill1, c);
                    count(e.fill0, -c);
                }
            });
        }
        // Edges with no line, or a line index past the list, are not stroked.
        if (e.line == 0 || e.line > layer.lines.size()) continue;
        // Hairlines are a pixel wide on screen.
        const double half = std::max<double>(layer.lines[e.line - 1].width, 20) / 2;
        bool near = false;
        ForEachPiece(e, [&](double x0, double y0, double x1, double y1) {
            near = near || DistanceSquared(x0, y0, x1, y1, x, y) <= half * half;
        });
        // A stroke hit ends the test at once; fills are judged only after every edge has been
        // counted.
        if (near) return true;
    }
    for (const int w : winding)
        if (nonZero ? w != 0 : (w & 1) != 0) return true;
    return false;
}

bool GeometryHits(const ShapeGeometry& g, double x, double y) {
    for (const ShapeLayer& layer : g.layers)
        if (LayerHits(layer, g.nonZeroWinding, x, y)) return true;
    return false;
}

// Static text hits where a glyph of an embedded font covers the point; text in a font without
// outlines hits by its box, as other characters do.
bool TextHits(const TextCharacter& text, double x, double y) {
    Matrix inverse;
    // A text matrix that cannot be inverted covers nothing.
    if (!Invert(text.TextMatrix(), inverse)) return false;
    const double tx = inverse.MapX(x, y), ty = inverse.MapY(x, y);
    for (const TextRun& run : text.Runs()) {
        const auto* font = dynamic_cast<const FontCharacter*>(run.font.get());
        if (!font || font->Data().emSquare <= 0 || run.height == 0) continue;
        const FontData& data = font->Data();
        // Glyph outlines are in em-square units: with height 240 and emSquare 1024 the scale is
        // 0.234, so a point 24 twips right of the pen lies about 102 units into the glyph.
        const double scale = run.height / data.emSquare;
        double pen = run.x;
        for (const GlyphEntry& g : run.glyphs) {
            if (g.index < data.glyphs.size() &&
                GeometryHits(data.glyphs[g.index], (tx - pen) / scale, (ty - run.y) / scale))
                return true;
            // The pen moves on by every glyph's advance, including those whose index is out of
            // range.
            pen += g.advance;
        }
    }
    return false;
}

bool HasOutlines(const TextCharacter& text) {
    for (const TextRun& run : text.Runs()) {
        const auto* font = dynamic_cast<const FontCharacter*>(run.font.get());
        if (font && !font->Data().glyphs.empty()) return true;
    }
    return false;
}

// No box means no hit.
bool BoxHolds(const std::optional<Box>& box, double x, double y) {
    return box && x >= box->xMin && x <= box->xMax && y >= box->yMin && y <= box->yMax;
}

}  // namespace

Box MapBox(const Box& box, const Matrix& m) {
    const double xs[4] = {box.xMin, box.xMax, box.xMin, box.xMax};
    const double ys[4] = {box.yMin, box.yMin, box.yMax, box.yMax};
    // Starts from the first mapped corner so the envelope needs no sentinel values.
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
    // A sprite's script drawing is counted under its children; an empty drawing adds nothing.
    if (drawing && !drawing->Empty()) Grow(bounds, FromRect(drawing->Bounds()));
    for (const auto& [depth, child] : list) {
        // Each child's box is taken in its own space and mapped by its plain matrix into the
        // list's space; children covering nothing are left out.
        if (const auto inner = ContentBounds(child)) Grow(bounds, MapBox(*inner, child.matrix));
    }
    return bounds;
}

std::optional<Box> ContentBounds(const DisplayObject& object) {
    if (object.character && object.character->Kind() == CharacterKind::Sprite)
        return ListBounds(object.children, object.drawing.get());
    return CharacterBounds(object);
}

namespace {

bool ChildHits(const DisplayObject& child, double x, double y) {
    // Static text placed turned or skewed hits by its box as it stands in the parent, not by
    // its glyphs, as the reference tests it.
    const Matrix& m = child.matrix;
    // Any rotation or skew term sends static text to the box test.
    if ((m.b != 0 || m.c != 0) && child.character &&
        child.character->Kind() == CharacterKind::StaticText) {
        const auto box = CharacterBounds(child);
        return box && BoxHolds(MapBox(*box, m), x, y);
    }
    Matrix inverse;
    // A child whose matrix cannot be inverted is never hit.
    return Invert(child.matrix, inverse) &&
           HitsShape(child, inverse.MapX(x, y), inverse.MapY(x, y));
}

}  // namespace

bool ListHitsShape(const DisplayList& list, const DrawingShape* drawing, double x, double y) {
    // The drawing sits under every child, so a hit on it settles the answer before the list is
    // looked at.
    if (drawing && GeometryHits(drawing->Geometry(), x, y)) return true;
    // A mask layer is no hit itself; the layers it covers hit only where it does.
    struct MaskInForce {
        std::int32_t lastDepth;
        bool hits;
    };
    std::vector<MaskInForce> masks;
    // The map yields ascending depths, so a mask is recorded before the depths above it that it
    // covers.
    for (const auto& [depth, child] : list) {
        if (child.clipDepth > 0) {
            // A mask is tested and recorded whether or not it is visible, and it never counts as a
            // hit itself.
            masks.push_back({child.clipDepth, ChildHits(child, x, y)});
            continue;
        }
        if (!child.visible) continue;
        // A child is masked off if any recorded mask reaching its depth missed the point; it is
        // hit only if every mask covering it hits as well.
        const bool maskedOff = std::any_of(masks.begin(), masks.end(), [&](const MaskInForce& m) {
            return child.depth <= m.lastDepth && !m.hits;
        });
        if (!maskedOff && ChildHits(child, x, y)) return true;
    }
    return false;
}

bool HitsShape(const DisplayObject& object, double x, double y) {
    const Character* c = object.character.get();
    if (!c) return false;
    switch (c->Kind()) {
        case CharacterKind::Sprite:
            return ListHitsShape(object.children, object.drawing.get(), x, y);
        case CharacterKind::Shape:
            return GeometryHits(static_cast<const ShapeCharacter*>(c)->Geometry(), x, y);
        case CharacterKind::MorphShape:
            // Unlike ContentBounds, the hit test uses the morph at the object's own ratio.
            return GeometryHits(static_cast<const MorphShapeCharacter*>(c)->At(object.ratio), x, y);
        case CharacterKind::StaticText: {
            const auto& text = static_cast<const TextCharacter&>(*c);
            // Glyph outlines decide the hit when any run's font has them; otherwise the text's box
            // does.
            if (HasOutlines(text)) return TextHits(text, x, y);
            return BoxHolds(CharacterBounds(object), x, y);
        }
        default:
            return BoxHolds(CharacterBounds(object), x, y);
    }
}

}  // namespace swf
