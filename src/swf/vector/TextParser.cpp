/*
 * Reads a DefineText or DefineText2 body into a TextCharacter: a header, then text records whose
 * font, colour, position and height carry over from one record to the next until a record changes
 * them. Each record's glyph entries become one TextRun.
 */
#include "swf/vector/FontCharacter.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

CharacterPtr ParseDefineText(BitReader& in, bool version2, const MovieContext& ctx) {
    const std::uint16_t id = in.U16();
    const Rect bounds = in.ReadRect();
    const Matrix matrix = in.ReadMatrix();
    const unsigned glyphBits = in.U8();
    const unsigned advanceBits = in.U8();
    // Glyph indices and advances are read into 32-bit fields, so wider bit counts are refused.
    if (in.Failed() || glyphBits > 32 || advanceBits > 32) return nullptr;

    std::vector<TextRun> runs;
    TextRun state;
    double penX = 0;
    while (!in.Failed()) {
        const std::uint8_t flags = in.U8();
        // A record starts with its type bit set; anything else ends the list.
        if ((flags & 0x80) == 0 || in.Failed()) break;
        if (flags & 0x08) {
            state.fontId = in.U16();
            const CharacterPtr font = ctx.lookup ? ctx.lookup(state.fontId) : nullptr;
            state.font = font && font->Kind() == CharacterKind::Font ? font : nullptr;
        }
        if (flags & 0x04) state.color = version2 ? in.ReadRgba() : in.ReadRgb();
        // Without a new x, a run starts where the previous runs' advances left the pen; y simply
        // carries over from the last record that set it.
        if (flags & 0x01) penX = in.S16();
        if (flags & 0x02) state.y = in.S16();
        if (flags & 0x08) state.height = in.U16();
        const std::uint8_t count = in.U8();
        TextRun run = state;
        run.x = penX;
        for (unsigned i = 0; i < count && !in.Failed(); ++i) {
            GlyphEntry g;
            g.index = in.UB(glyphBits);
            g.advance = in.SB(advanceBits);
            penX += g.advance;
            run.glyphs.push_back(g);
        }
        // A record cut short by the end of the data is dropped, while the runs before it are kept.
        if (!in.Failed()) runs.push_back(std::move(run));
    }
    return std::make_shared<TextCharacter>(id, bounds, matrix, std::move(runs));
}

}  // namespace swf
