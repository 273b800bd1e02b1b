#include "swf/text/EditTextDrawer.h"

#include <algorithm>
#include <cmath>

#include "swf/render/LayerCompositing.h"

namespace swf {

namespace {

// Device-space outlines are built in 1/64 pixel.
constexpr double kSubpixel = 64;

struct DevicePoint {
    double x, y;
};

void AddPolygon(ShapeLayer& layer, const std::vector<DevicePoint>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DevicePoint& a = points[i];
        const DevicePoint& b = points[(i + 1) % points.size()];
        ShapeEdge e;
        e.x0 = static_cast<std::int32_t>(std::lround(a.x * kSubpixel));
        e.y0 = static_cast<std::int32_t>(std::lround(a.y * kSubpixel));
        e.x1 = static_cast<std::int32_t>(std::lround(b.x * kSubpixel));
        e.y1 = static_cast<std::int32_t>(std::lround(b.y * kSubpixel));
        e.cx = (e.x0 + e.x1) / 2;
        e.cy = (e.y0 + e.y1) / 2;
        e.fill0 = 1;
        layer.edges.push_back(e);
    }
}

void AddBox(ShapeLayer& layer, double x0, double y0, double x1, double y1) {
    if (x1 > x0 && y1 > y0) AddPolygon(layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

ShapeGeometry OneFill() {
    ShapeGeometry g;
    g.layers.emplace_back();
    g.layers.back().fills.emplace_back();
    g.nonZeroWinding = true;
    return g;
}

void Fill(const ShapeGeometry& g, Rgba color, const DrawContext& dc, ShapeDrawer& drawer,
          Canvas& canvas) {
    if (g.layers.empty() || g.layers.front().edges.empty()) return;
    DrawContext device = dc;
    device.toDevice = Matrix{1 / kSubpixel, 0, 0, 1 / kSubpixel, 0, 0};
    FillStyle fill;
    fill.color = color;
    drawer.Draw(g, device, canvas, &fill);
}

DevicePoint Map(const Matrix& m, double x, double y) {
    return {m.MapX(x, y), m.MapY(x, y)};
}

// Within what a turn by a multiple of 90 degrees leaves of rounding in the matrix.
constexpr double kTurnSlack = 1e-9;

bool AxisAligned(const Matrix& m) {
    return std::fabs(m.b) <= kTurnSlack * std::fabs(m.a) &&
           std::fabs(m.c) <= kTurnSlack * std::fabs(m.d);
}

// Axes swapped, as a quarter turn leaves them.
bool AxesSwapped(const Matrix& m) {
    return std::fabs(m.a) <= kTurnSlack * std::fabs(m.b) &&
           std::fabs(m.d) <= kTurnSlack * std::fabs(m.c);
}

double Snap(double v) {
    return std::floor(v + 0.5);
}

// The reference places a field's box at a whole pixel, rounding a half down, and gives it its
// size rounded on its own: a box from 38.2 to 51.85 covers 38..52 and one from 76.4 to 103.7
// covers 76..103.
double SnapOrigin(double v) {
    return std::ceil(v - 0.5);
}

// The background fills the bounds; the border is a one-pixel line along them. On a field turned
// by no more than whole quarter turns both sit on whole pixels: the border's left and top lines
// cover the pixel row and column at the rounded bounds' near edges, its right and bottom lines
// those at the far edges, with the far corner left open at low quality or in the system's fonts
// and partly covered otherwise, as the reference player draws it.
void DrawBox(const Rect& bounds, const EditTextCharacter& field, const DrawContext& dc,
             ShapeDrawer& drawer, Canvas& canvas) {
    ShapeGeometry background = OneFill(), border = OneFill();
    ShapeLayer& bg = background.layers.front();
    ShapeLayer& line = border.layers.front();
    const Matrix& m = dc.toDevice;
    if (AxisAligned(m) || AxesSwapped(m)) {
        const DevicePoint a = Map(m, bounds.xMin, bounds.yMin),
                          b = Map(m, bounds.xMax, bounds.yMax);
        const double x0 = SnapOrigin(std::min(a.x, b.x)), x1 = x0 + Snap(std::fabs(b.x - a.x));
        const double y0 = SnapOrigin(std::min(a.y, b.y)), y1 = y0 + Snap(std::fabs(b.y - a.y));
        AddBox(bg, x0, y0, x1, y1);
        AddBox(line, x0, y0, x1 + 1, y0 + 1);
        AddBox(line, x0, y0 + 1, x0 + 1, y1 + 1);
        AddBox(line, x1, y0 + 1, x1 + 1, y1);
        AddBox(line, x0 + 1, y1, x1, y1 + 1);
        if (dc.quality != RenderQuality::Low && field.Definition().useOutlines) {
            // The reference covers ten of the far corner pixel's sixteen samples: those on and
            // above its diagonal. Sampling four rows exactly across, the same share is the half
            // above the diagonal moved an eighth of a pixel outward.
            AddPolygon(
                line,
                {{x1, y1}, {x1 + 1, y1}, {x1 + 1, y1 + 1}, {x1 + 0.875, y1 + 1}, {x1, y1 + 0.125}});
        }
    } else {
        const std::vector<DevicePoint> corners = {
            Map(m, bounds.xMin, bounds.yMin), Map(m, bounds.xMax, bounds.yMin),
            Map(m, bounds.xMax, bounds.yMax), Map(m, bounds.xMin, bounds.yMax)};
        AddPolygon(bg, corners);
        // Each side as a one-pixel line centred on the outline, reaching half a pixel past its
        // corners so that the lines meet square, as the reference draws a turned or skewed box.
        // A side along a pixel column or row (a skewed box has two) covers the column or row
        // from the outline on instead, as an unturned box's sides do.
        const DevicePoint c{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        for (std::size_t i = 0; i < 4; ++i) {
            const DevicePoint p = corners[i], q = corners[(i + 1) % 4];
            const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
            if (len == 0) continue;
            DevicePoint n{-dy / len, dx / len};
            if ((c.x - p.x) * n.x + (c.y - p.y) * n.y < 0) n = {-n.x, -n.y};
            const double hx = n.x / 2, hy = n.y / 2, ex = dx / len / 2, ey = dy / len / 2;
            const double sx = std::fabs(dx) <= kTurnSlack * len ? 0.5 : 0;
            const double sy = std::fabs(dy) <= kTurnSlack * len ? 0.5 : 0;
            AddPolygon(line, {{p.x - ex - hx + sx, p.y - ey - hy + sy},
                              {q.x + ex - hx + sx, q.y + ey - hy + sy},
                              {q.x + ex + hx + sx, q.y + ey + hy + sy},
                              {p.x - ex + hx + sx, p.y - ey + hy + sy}});
        }
    }
    if (field.HasBackground()) Fill(background, field.BackgroundColor(), dc, drawer, canvas);
    if (field.HasBorder()) Fill(border, field.BorderColor(), dc, drawer, canvas);
}

// One black box per line over the selected characters' advances, from the line's top to its
// bottom.
void DrawSelection(const TextLayout& layout, const DisplayObject::TextSelection& selection,
                   const DrawContext& dc, ShapeDrawer& drawer, Canvas& canvas) {
    ShapeGeometry boxes = OneFill();
    const Matrix& m = dc.toDevice;
    for (const PlacedLine& line : layout.lines) {
        const std::size_t from = std::max(selection.begin, line.begin);
        const std::size_t to = std::min(selection.end, line.End());
        if (from >= to) continue;
        const double x0 = line.edges[from - line.begin], x1 = line.edges[to - line.begin];
        AddPolygon(boxes.layers.front(), {Map(m, x0, line.top), Map(m, x1, line.top),
                                          Map(m, x1, line.bottom), Map(m, x0, line.bottom)});
    }
    Fill(boxes, {0, 0, 0, 255}, dc, drawer, canvas);
}

// A black bar one pixel wide from the line's top to its bottom, in the pixel column where the
// character at `index` begins (where typing would start on an empty line). The reference
// player draws it on every frame: a conversion has no time for it to blink in.
void DrawCaret(const TextLayout& layout, std::size_t index, const DrawContext& dc,
               ShapeDrawer& drawer, Canvas& canvas) {
    const PlacedLine* at = nullptr;
    for (const PlacedLine& line : layout.lines) {
        if (line.begin > index) break;
        at = &line;
        if (index <= line.End()) break;
    }
    if (!at) return;
    const double x = at->edges[std::min(index - at->begin, at->edges.size() - 1)];
    const DevicePoint top = Map(dc.toDevice, x, at->top), bottom = Map(dc.toDevice, x, at->bottom);
    const double column = std::floor(top.x + 1e-6);
    ShapeGeometry bar = OneFill();
    AddPolygon(bar.layers.front(),
               {{column, top.y}, {column + 1, top.y}, {column + 1, bottom.y}, {column, bottom.y}});
    Fill(bar, {0, 0, 0, 255}, dc, drawer, canvas);
}

// The reference player tints a field's glyphs with their colour as a multiplier in 8.8 fixed
// point, cut down to 1/256, so that only 0 and 255 come through unchanged: #ff99cc is drawn
// as (255, 152, 203).
Rgba GlyphTint(Rgba c) {
    auto tint = [](std::uint8_t v) {
        const unsigned multiplier = v * 256u / 255u;
        return static_cast<std::uint8_t>(255u * multiplier >> 8);
    };
    return {tint(c.r), tint(c.g), tint(c.b), c.a};
}

}  // namespace

void EditTextDrawer::Draw(const EditTextCharacter& field, const DrawContext& dc,
                          ShapeDrawer& drawer, Canvas& canvas,
                          const DisplayObject::TextSelection* selection) {
    // The reference cannot turn or mirror the system's fonts: a field without embedded fonts
    // under such a transform draws nothing at all, not even its box.
    const Matrix& m = dc.toDevice;
    if (!field.Definition().useOutlines && !(AxisAligned(m) && m.a > 0 && m.d > 0)) return;
    const TextLayout& layout = field.Layout();
    if (field.HasBorder() || field.HasBackground())
        DrawBox(layout.bounds, field, dc, drawer, canvas);
    if (dc.mask) selection = nullptr;
    if (layout.glyphs.empty() && layout.underlines.empty() && !selection) return;
    // As a mask, a field's text reaches past its bounds uncut, as the reference draws it.
    if (!layout.overflows || dc.mask) {
        DrawGlyphs(field, dc, drawer, canvas, selection);
        return;
    }
    content_.Reset(canvas.Width(), canvas.Height());
    DrawGlyphs(field, dc, drawer, content_, selection);
    coverage_.Reset(canvas.Width(), canvas.Height());
    ShapeGeometry clip = OneFill();
    const Rect& b = layout.bounds;
    AddPolygon(clip.layers.front(), {Map(m, b.xMin, b.yMin), Map(m, b.xMax, b.yMin),
                                     Map(m, b.xMax, b.yMax), Map(m, b.xMin, b.yMax)});
    DrawContext clipContext = dc;
    clipContext.mask = true;
    Fill(clip, {255, 255, 255, 255}, clipContext, drawer, coverage_);
    CompositeMasked(content_, coverage_, canvas);
}

void EditTextDrawer::DrawGlyphs(const EditTextCharacter& field, const DrawContext& dc,
                                ShapeDrawer& drawer, Canvas& canvas,
                                const DisplayObject::TextSelection* selection) {
    const TextLayout& layout = field.Layout();
    const bool selects = selection && selection->begin < selection->end;
    if (selects) DrawSelection(layout, *selection, dc, drawer, canvas);
    FillStyle fill;
    for (const PlacedGlyph& g : layout.glyphs) {
        DrawContext glyph = dc;
        glyph.toDevice = dc.toDevice * Matrix{g.scale, 0, 0, g.scale, g.x, g.y};
        glyph.glyph = true;
        const bool selected = selects && g.index >= selection->begin && g.index < selection->end;
        fill.color = GlyphTint(selected ? Rgba{255, 255, 255, g.color.a} : g.color);
        drawer.Draw(*g.outline, glyph, canvas, &fill);
    }
    for (const PlacedUnderline& u : layout.underlines) {
        ShapeGeometry rule = OneFill();
        const Matrix& m = dc.toDevice;
        const double y1 = u.y + u.thickness;
        AddPolygon(rule.layers.front(),
                   {Map(m, u.x0, u.y), Map(m, u.x1, u.y), Map(m, u.x1, y1), Map(m, u.x0, y1)});
        Fill(rule, u.color, dc, drawer, canvas);
    }
    if (selection && !selects && !field.Definition().readOnly)
        DrawCaret(layout, selection->begin, dc, drawer, canvas);
}

}  // namespace swf
