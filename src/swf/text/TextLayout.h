// Lays styled text out in a text field: lines broken at the field's width when it wraps, each
// line placed by its paragraph's alignment, margins and indents, lines stacked by their tallest
// face's ascent and descent plus the paragraph's leading. Everything is in the field's twips.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "swf/text/FontFace.h"
#include "swf/text/TextFormat.h"

namespace swf {

// The space between a field's bounds and its text, on every side.
constexpr double kTextGutter = 40;

struct PlacedGlyph {
    const ShapeGeometry* outline = nullptr;
    double scale = 1;     // twips per face unit
    double x = 0, y = 0;  // origin on the baseline
    Rgba color;
    std::size_t index = 0;  // of its character in the field's text (paragraphs end with '\r')
};

struct PlacedUnderline {
    double x0 = 0, x1 = 0, y = 0, thickness = 20;
    Rgba color;
};

// One line as laid out: where each of its characters begins, and where the last one ends (an
// empty line has that one edge: where typing would start), with the line's top and bottom.
struct PlacedLine {
    std::size_t begin = 0;  // index of its first character
    std::vector<double> edges;
    double top = 0, bottom = 0;
    std::size_t End() const { return begin + edges.size() - 1; }
};

struct FieldGeometry {
    Rect bounds;
    bool wordWrap = false;
    bool autoSize = false;  // bounds follow the text, anchored by the first paragraph's alignment
    std::optional<TextAlign> anchor;  // or, when set, by this
    bool password = false;            // every character shown as '*'
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedUnderline> underlines;
    std::vector<PlacedLine> lines;
    Rect bounds;  // the field's bounds, resized when it sizes itself to its text
    double textWidth = 0, textHeight = 0;
    bool overflows = false;  // some glyph reaches past the bounds: drawing must clip
    std::vector<std::shared_ptr<const FontFace>> faces;  // own the glyph outlines above
};

// The face a run is drawn with; nullptr leaves the run out.
using FaceResolver = std::function<std::shared_ptr<const FontFace>(const CharFormat&)>;

TextLayout LayOutText(const StyledText& text, const FieldGeometry& field,
                      const FaceResolver& resolve);

}  // namespace swf
