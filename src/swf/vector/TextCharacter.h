// DefineText and DefineText2: static text drawn with the glyph outlines of embedded fonts.
#pragma once

#include <vector>

#include "swf/BitReader.h"
#include "swf/Character.h"
#include "swf/Geometry.h"
#include "swf/VectorTags.h"

namespace swf {

struct GlyphEntry {
    std::uint32_t index = 0;   // into the font's glyphs
    std::int32_t advance = 0;  // twips to the next glyph's origin
};

// Glyphs of one font, height and colour, starting at a pen position in the text's own space.
struct TextRun {
    CharacterPtr font;         // null when the id named no font: the run is not drawn
    std::uint16_t fontId = 0;  // as the record names it, defined or not (yet)
    Rgba color;
    std::uint16_t height = 0;  // em height in twips
    double x = 0, y = 0;
    std::vector<GlyphEntry> glyphs;
};

class TextCharacter : public Character {
  public:
    TextCharacter(std::uint16_t id, Rect bounds, Matrix matrix, std::vector<TextRun> runs)
        : Character(id), bounds_(bounds), matrix_(matrix), runs_(std::move(runs)) {}
    CharacterKind Kind() const override { return CharacterKind::StaticText; }

    const Rect& Bounds() const { return bounds_; }
    const Matrix& TextMatrix() const { return matrix_; }
    const std::vector<TextRun>& Runs() const { return runs_; }

  private:
    Rect bounds_;
    Matrix matrix_;
    std::vector<TextRun> runs_;
};

// nullptr when the head of the tag is too short to use; a truncated record list keeps the runs
// read so far.
CharacterPtr ParseDefineText(BitReader& in, bool version2, const MovieContext& ctx);

}  // namespace swf
