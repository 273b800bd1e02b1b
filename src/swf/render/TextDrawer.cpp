#include "swf/render/TextDrawer.h"

#include "swf/vector/FontCharacter.h"

namespace swf {

void DrawText(const TextCharacter& text, const DrawContext& dc, ShapeDrawer& drawer,
              Canvas& canvas) {
    const Matrix toText = dc.toDevice * text.TextMatrix();
    for (const TextRun& run : text.Runs()) {
        const auto* font = dynamic_cast<const FontCharacter*>(run.font.get());
        if (!font) continue;
        const FontData& data = font->Data();
        FillStyle fill;
        fill.color = run.color;
        const double scale = run.height / data.emSquare;
        double x = run.x;
        for (const GlyphEntry& g : run.glyphs) {
            if (g.index < data.glyphs.size()) {
                DrawContext glyph = dc;
                glyph.toDevice = toText * Matrix{scale, 0, 0, scale, x, run.y};
                drawer.Draw(data.glyphs[g.index], glyph, canvas, &fill);
            }
            x += g.advance;
        }
    }
}

}  // namespace swf
