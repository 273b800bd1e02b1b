// DefineEditText: a text field with its initial text, laid out once when the movie is read.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/BitReader.h"
#include "swf/Character.h"
#include "swf/text/TextLayout.h"
#include "swf/vector/FontCharacter.h"

namespace swf {

struct EditTextDefinition {
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
    bool hasFont = false;
    // The edge or centre a self-sizing field keeps in place; unset: its first paragraph's
    // alignment decides.
    std::optional<TextAlign> autoSizeAnchor;
    std::uint16_t fontId = 0;
    std::string fontClass;
    std::uint16_t height = 240;  // twips
    Rgba color{0, 0, 0, 255};
    std::uint16_t maxLength = 0;
    TextAlign align = TextAlign::Left;
    std::uint16_t leftMargin = 0, rightMargin = 0;
    std::int16_t indent = 0, leading = 0;
    std::string variableName;
    std::string initialText;  // as stored: UTF-8 from SWF 6 on
    // A bordered field from the file has a white background and a black border; scripts may
    // change either on its own.
    bool background = false;
    Rgba borderColor{0, 0, 0, 255};
    Rgba backgroundColor{255, 255, 255, 255};
    // Text settings a later tag may give the field (what scripts read as antiAliasType,
    // gridFitType, thickness and sharpness).
    bool advancedAntiAlias = false;
    std::uint8_t gridFit = 1;  // none, pixel, subpixel
    double thickness = 0, sharpness = 0;
};

class EditTextCharacter : public Character {
  public:
    EditTextCharacter(std::uint16_t id, EditTextDefinition definition, TextLayout layout)
        : Character(id), definition_(std::move(definition)), layout_(std::move(layout)) {}
    CharacterKind Kind() const override { return CharacterKind::EditText; }

    const EditTextDefinition& Definition() const { return definition_; }
    // Reads the body of a text-settings tag after its character id.
    void ReadTextSettings(BitReader& in);
    const TextLayout& Layout() const { return layout_; }
    bool HasBorder() const { return definition_.border; }
    bool HasBackground() const { return definition_.background; }
    Rgba BorderColor() const { return definition_.borderColor; }
    Rgba BackgroundColor() const { return definition_.backgroundColor; }

  private:
    EditTextDefinition definition_;
    TextLayout layout_;
};

// Reads a DefineEditText body and lays its text out with `fonts`, the embedded fonts defined
// before it; nullptr when the head of the tag is too short to use.
CharacterPtr ParseDefineEditText(BitReader& in, int swfVersion,
                                 const std::vector<std::shared_ptr<const FontCharacter>>& fonts);

// Lays styled text out in a field as the definition describes it (bounds, wrapping, sizing,
// embedded or device fonts): how script-set text is placed.
TextLayout LayOutEditText(const EditTextDefinition& def, const StyledText& text,
                          const std::vector<std::shared_ptr<const FontCharacter>>& fonts);

// The embedded fonts among a dictionary's characters, in id order.
template <typename Dictionary>
std::vector<std::shared_ptr<const FontCharacter>> EmbeddedFonts(const Dictionary& dictionary) {
    std::vector<std::shared_ptr<const FontCharacter>> fonts;
    for (const auto& entry : dictionary)
        if (auto font = std::dynamic_pointer_cast<const FontCharacter>(entry.second))
            fonts.push_back(std::move(font));
    std::sort(fonts.begin(), fonts.end(),
              [](const auto& a, const auto& b) { return a->Id() < b->Id(); });
    return fonts;
}

}  // namespace swf
