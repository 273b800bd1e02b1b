/*
 * Fills static text glyph by glyph. DrawText walks each run and takes each outline from one of two
 * places: a device face found for the font, or the font's own glyph table. It hands the outline to
 * the shape drawer with a per-glyph matrix from GlyphToDevice. The pen's x advances by every
 * glyph's advance, whether or not an outline was found.
 */
#include "swf/render/TextDrawer.h"

#include <cmath>

#include "swf/text/DeviceFonts.h"
#include "swf/vector/FontCharacter.h"

namespace swf {

Matrix GlyphToDevice(const Matrix& toText, double scale, double x, double y) {
    constexpr double kOriginSteps = 20;  // per output pixel
    // The glyph's scale and pen position apply first, in text space, and the text-to-device matrix
    // after them.
    Matrix m = toText * Matrix{scale, 0, 0, scale, x, y};
    // Example: tx 10.437 gives nearbyint(208.74) = 209, and 209 / 20 = 10.45.
    m.tx = std::nearbyint(m.tx * kOriginSteps) / kOriginSteps;
    m.ty = std::nearbyint(m.ty * kOriginSteps) / kOriginSteps;
    return m;
}

void DrawText(const TextCharacter& text, const DrawContext& dc, ShapeDrawer& drawer,
              Canvas& canvas) {
    const Matrix toText = dc.toDevice * text.TextMatrix();
    for (const TextRun& run : text.Runs()) {
        // A run whose font is not a FontCharacter draws nothing.
        const auto* font = dynamic_cast<const FontCharacter*>(run.font.get());
        if (!font) continue;
        const FontData& data = font->Data();
        FillStyle fill;
        fill.color = run.color;
        // Text in a device font: the characters' outlines come from the system's face.
        const auto device = DeviceFaceFor(data);
        // Maps em units to the run's height. With a device face, that face's em square replaces
        // the font's.
        const double scale = run.height / (device ? device->EmSquare() : data.emSquare);
        double x = run.x;
        for (const GlyphEntry& g : run.glyphs) {
            const ShapeGeometry* outline = nullptr;
            // Out-of-range indices draw nothing but still advance the pen.
            if (device && g.index < data.codes.size())
                outline = device->Find(data.codes[g.index]).outline;
            else if (!device && g.index < data.glyphs.size())
                outline = &data.glyphs[g.index];
            if (outline) {
                DrawContext glyph = dc;
                glyph.toDevice = GlyphToDevice(toText, scale, x, run.y);
                glyph.glyph = true;
                drawer.Draw(*outline, glyph, canvas, &fill);
            }
            x += g.advance;
        }
    }
}

}  // namespace swf
