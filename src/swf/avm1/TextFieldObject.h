// Text fields as scripts see them: the text with a format for every character, the field's
// settings, and the layout that gives its metrics. A field placed by the timeline starts from its
// DefineEditText; one made by createTextField from the player's defaults. Every change is laid
// out again and handed to the display object, so that what scripts set is what gets drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/avm1/Clip.h"
#include "swf/text/EditTextCharacter.h"

namespace swf::avm1 {

// Everything a text format can say about one character (lengths in pixels, sizes in points).
struct TextAttrs {
    std::string font = "Times New Roman";
    double size = 12;
    std::uint32_t color = 0;
    bool bold = false, italic = false, underline = false;
    std::string url, target;
    TextAlign align = TextAlign::Left;
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0, blockIndent = 0;
    bool bullet = false;
    std::vector<double> tabStops;
    double letterSpacing = 0;
    bool kerning = false;
    friend bool operator==(const TextAttrs&, const TextAttrs&) = default;
};

// What a text field needs from its movie to lay text out.
struct TextFieldFonts {
    std::vector<std::shared_ptr<const FontCharacter>> embedded;
    int swfVersion = 0;
};

class TextFieldObject : public ClipObject {
  public:
    TextFieldObject(Object* prototype, bool caseless, ClipHost* host,
                    std::shared_ptr<const TextFieldFonts> fonts);
    ObjectKind Kind() const override { return ObjectKind::TextField; }
    bool GetSpecial(Runtime& rt, std::string_view name, Value& out) override;
    bool SetSpecial(Runtime& rt, std::string_view name, const Value& v) override;

    // Takes the settings and text of a DefineEditText.
    void InitFrom(const EditTextDefinition& def);

    // --- content: paragraphs end with '\r'; one format per character
    std::u32string text;
    std::vector<TextAttrs> attrs;
    TextAttrs newFormat;  // what typed or script-set text takes

    std::string PlainText() const;
    void SetPlainText(const std::u32string& s);
    std::string HtmlText() const;
    void SetHtmlText(const std::u32string& html);
    // Replaces [begin, end) with `s` in the format of the text it replaces (or the new format).
    void Replace(std::size_t begin, std::size_t end, const std::u32string& s);

    // --- settings
    EditTextDefinition def;  // bounds, flags, variable; the rest lives in the formats above
    std::string autoSize = "none";
    std::string antiAliasType = "normal";
    std::string gridFitType = "pixel";
    std::uint32_t borderColor = 0, backgroundColor = 0xFFFFFF;
    bool selectable = true, condenseWhite = false, mouseWheelEnabled = true;
    double sharpness = 0, thickness = 0;
    Value restrict = Value::Null();
    Value styleSheet;
    std::uint16_t id = 0;
    // The selection and the caret at one of its ends; none while focus is still arriving.
    std::size_t selectionBegin = 0, selectionEnd = 0, caret = 0;
    bool hasSelection = true;

    // How far sizing itself has moved the field, along its own x axis, in twips: its matrix
    // before that is the one a copy of it takes.
    std::int32_t autoSizeShift = 0;

    // Lays the field out again; Changed() also shows the result, and follows every change.
    void Relayout();
    void Changed();
    const TextLayout& Layout() const { return layout_; }

    // Keeps a variable-bound field and its variable in step: the variable's value shows, and a
    // missing variable takes the field's text.
    void SyncFromVariable(Runtime& rt);
    void WriteVariable(Runtime& rt);
    void SetAutoSize(std::string mode) {
        autoSize = std::move(mode);
        sizesByAlignment_ = false;
    }

  private:
    StyledText Styled() const;
    Object* VariableOwner(Runtime& rt, std::string& member) const;

    EditTextDefinition Shown() const;

    std::shared_ptr<const TextFieldFonts> fonts_;
    TextLayout layout_;
    std::optional<std::string> lastVariableText_;
    // A field from the file that sizes itself keeps its paragraph's aligned edge in place,
    // until a script sets autoSize.
    bool sizesByAlignment_ = false;
};

// The full format of the first character of a definition's text.
TextAttrs AttrsOfDefinition(const EditTextDefinition& def,
                            const std::vector<std::shared_ptr<const FontCharacter>>& fonts);

}  // namespace swf::avm1
