// A face that text is laid out and drawn with: an embedded font's outlines and layout, or a
// system font standing in for a device font. Units are the face's own; EmSquare() of them make
// one em.
#pragma once

#include <memory>
#include <unordered_map>

#include "swf/vector/FontCharacter.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

class FontFace {
  public:
    struct Glyph {
        const ShapeGeometry* outline = nullptr;  // null: the face has no such character
        double advance = 0;
    };

    virtual ~FontFace() = default;
    virtual double EmSquare() const = 0;
    virtual double Ascent() const = 0;
    virtual double Descent() const = 0;
    virtual Glyph Find(char32_t c) const = 0;
    virtual double Kerning(char32_t left, char32_t right) const = 0;
    // Whether glyph advances are whole pixels (fonts made for small sizes).
    virtual bool WholePixelAdvances() const { return false; }
};

// An embedded DefineFont2/3 with a layout.
class EmbeddedFace : public FontFace {
  public:
    explicit EmbeddedFace(std::shared_ptr<const FontCharacter> font);

    double EmSquare() const override { return font_->Data().emSquare; }
    double Ascent() const override { return font_->Data().ascent; }
    double Descent() const override { return font_->Data().descent; }
    Glyph Find(char32_t c) const override;
    double Kerning(char32_t left, char32_t right) const override;
    bool WholePixelAdvances() const override { return font_->Data().smallText; }

  private:
    std::shared_ptr<const FontCharacter> font_;
    std::unordered_map<char32_t, std::size_t> index_;
    std::unordered_map<std::uint64_t, double> kerning_;
};

// The font's name as written in the file, without the terminator some tools leave in it.
std::string FontName(const FontData& font);

}  // namespace swf
