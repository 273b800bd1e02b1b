// Static text as scripts read it: the character codes of the glyphs a clip's DefineText
// characters draw.
#include "swf/avm1/MovieScripts.h"
#include "swf/vector/FontCharacter.h"
#include "swf/vector/TextCharacter.h"

namespace swf::avm1 {

std::optional<std::u32string> MovieScripts::StaticText(ClipObject& clip) {
    if (!Alive(clip) || staticTextGiven_.contains(clip.serial)) return std::nullopt;
    const DisplayObject* d = Display(clip);
    const DisplayList& list = d ? d->children : player_.Stage();
    std::optional<std::u32string> out;
    for (const auto& [depth, child] : list) {
        const auto* text = dynamic_cast<const TextCharacter*>(child.character.get());
        if (!text) continue;
        if (!out) out.emplace();
        for (const TextRun& run : text->Runs()) {
            // A font defined after the text still names its characters.
            CharacterPtr defined = run.font;
            if (!defined)
                if (auto it = movie_->dictionary.find(run.fontId); it != movie_->dictionary.end())
                    defined = it->second;
            const auto* font = dynamic_cast<const FontCharacter*>(defined.get());
            if (!font) continue;
            const std::vector<std::uint16_t>& codes = font->Data().codes;
            for (const GlyphEntry& g : run.glyphs)
                if (g.index < codes.size()) *out += static_cast<char32_t>(codes[g.index]);
        }
    }
    return out;
}

}  // namespace swf::avm1
