// The properties a text field computes: its text in both forms, its settings, its metrics and
// its size. Names follow the movie's case rules; the rest falls to the display object's own
// (_x, _alpha, _name, ...).
#include <algorithm>
#include <cmath>

#include "swf/DisplayBounds.h"
#include "swf/DisplayTree.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/TextFieldObject.h"
#include "swf/avm1/TextFieldText.h"
#include "swf/avm1/builtins/ScriptFilters.h"
#include "swf/text/HtmlText.h"

namespace swf::avm1 {

namespace {

// Twips per pixel: the display object's matrix and the field's bounds are kept in twips, while
// scripts read and write pixels.
constexpr double kTwips = 20;

// Compares a property name with a literal, exactly when the runtime is case-sensitive and after
// lower-casing both sides when it is caseless, so "TEXT" matches "text" only in a caseless movie.
struct Names {
    Runtime& rt;
    std::string_view name;
    bool operator==(std::string_view other) const {
        if (!rt.Caseless()) return name == other;
        return ToLowerAscii(name) == ToLowerAscii(other);
    }
};

// Keeps only the low 24 bits, so a stored 0xFF123456 reads back as 0x123456.
Value Colour(std::uint32_t rgb) {
    return Value(static_cast<double>(rgb & 0xFFFFFF));
}

// A script colour goes through ToInt32 and is masked to 24 bits, so -1 becomes 0xFFFFFF and NaN
// becomes 0.
std::uint32_t ToColour(Runtime& rt, const Value& v) {
    return static_cast<std::uint32_t>(rt.ToInt32(v)) & 0xFFFFFF;
}

// Whole twips, cut towards zero, as the reference keeps field positions and sizes.
double ToTwips(double pixels) {
    // For example, 10.57 px is 211.4 twips and becomes 211, and -3.33 px becomes -66; NaN or an
    // infinity gives 0.
    return std::isfinite(pixels) ? std::trunc(pixels * kTwips) : 0;
}

// A field's position is where its matrix puts its rectangle's top-left corner: the origin plus
// the corner turned and scaled, in whole twips.
double CornerOffset(const Matrix& m, const Rect& b, bool x) {
    // With an identity matrix and xMin of -40 twips this is -40, so _x reads (tx - 40) / 20.
    return std::round(x ? m.a * b.xMin + m.c * b.yMin : m.b * b.xMin + m.d * b.yMin);
}

}  // namespace

// Returns true when the name is answered here or by the clip; an empty name is not handled at all.
bool TextFieldObject::GetSpecial(Runtime& rt, std::string_view key, Value& out) {
    if (key.empty()) return false;
    const Names n{rt, key};
    const Rect& b = def.bounds;
    // Size is measured even without a display object, using the identity matrix, but a removed
    // field reads undefined.
    if (n == "_width" || n == "_height") {
        // The box holding the field's rectangle as its matrix turns and scales it.
        const Box box = MapBox(Box{double(b.xMin), double(b.yMin), double(b.xMax), double(b.yMax)},
                               display ? display->matrix : Matrix{});
        // Each edge is rounded before subtracting: xMin 10.4 and xMax 2010.6 give 2011 - 10 = 2001
        // twips, or 100.05 px.
        const double size = n == "_width" ? std::round(box.xMax) - std::round(box.xMin)
                                          : std::round(box.yMax) - std::round(box.yMin);
        out = Removed() ? Value() : Value(size / kTwips);
        return true;
    }
    // Only a live field with a display object computes its position here; otherwise the underscore
    // check below passes _x and _y to the clip.
    if ((n == "_x" || n == "_y") && display && !Removed()) {
        const Matrix& m = display->matrix;
        out = Value(((n == "_x" ? m.tx : m.ty) + CornerOffset(m, b, n == "_x")) / kTwips);
        return true;
    }
    if (key[0] == '_') return ClipObject::GetSpecial(rt, key, out);
    if (n == "text") {
        // The bound variable is pulled in first, so the text read is the variable's current value.
        SyncFromVariable(rt);
        out = Value(PlainText());
    } else if (n == "htmlText") {
        SyncFromVariable(rt);
        // A field without the html flag answers htmlText with its plain text.
        out = Value(def.html ? HtmlText() : PlainText());
    } else if (n == "html") {
        out = Value(def.html);
    } else if (n == "length") {
        // Counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as two.
        out = Value(static_cast<double>(Utf16Length(PlainText())));
    } else if (n == "textWidth") {
        // The layout measures in twips; the pixel value is cut towards zero.
        out = Value(std::trunc(layout_.textWidth / kTwips));
    } else if (n == "textHeight") {
        out = Value(std::trunc(layout_.textHeight / kTwips));
    } else if (n == "autoSize") {
        out = Value(autoSize);
    } else if (n == "border") {
        out = Value(def.border);
    } else if (n == "borderColor") {
        out = Colour(borderColor);
    } else if (n == "background") {
        out = Value(def.background);
    } else if (n == "backgroundColor") {
        out = Colour(backgroundColor);
    } else if (n == "textColor") {
        // The colour new text takes, whatever colours setTextFormat gave the text.
        out = Colour(newFormat.color);
    } else if (n == "wordWrap") {
        out = Value(def.wordWrap);
    } else if (n == "multiline") {
        out = Value(def.multiline);
    } else if (n == "password") {
        out = Value(def.password);
    } else if (n == "maxChars") {
        // A maxLength of 0 means no limit and reads as null.
        out = def.maxLength ? Value(static_cast<double>(def.maxLength)) : Value::Null();
    } else if (n == "embedFonts") {
        out = Value(def.useOutlines);
    } else if (n == "antiAliasType") {
        out = Value(antiAliasType);
    } else if (n == "gridFitType") {
        out = Value(gridFitType);
    } else if (n == "sharpness") {
        out = Value(sharpness);
    } else if (n == "thickness") {
        out = Value(thickness);
    } else if (n == "selectable") {
        out = Value(selectable);
    } else if (n == "type") {
        out = Value(def.readOnly ? "dynamic" : "input");
    } else if (n == "variable") {
        out = def.variableName.empty() ? Value::Null() : Value(def.variableName);
    } else if (n == "condenseWhite") {
        out = Value(condenseWhite);
    } else if (n == "mouseWheelEnabled") {
        out = Value(mouseWheelEnabled);
    } else if (n == "restrict") {
        out = restrict;
    } else if (n == "styleSheet") {
        out = styleSheet;
    } else if (n == "filters") {
        // The filter array is built by ClipFilters, as for any clip.
        out = ClipFilters(rt, *this);
    } else if (n == "scroll" || n == "bottomScroll" || n == "maxscroll") {
        // No input ever arrives: the field shows its first line, and scrolls only as far as
        // its lines reach past the bottom.
        out = Value(1.0);
    } else if (n == "hscroll" || n == "maxhscroll") {
        out = Value(0.0);
    } else {
        return ClipObject::GetSpecial(rt, key, out);
    }
    return true;
}

// Every name listed here reports true, even when the value is ignored; unknown names go to the
// clip.
bool TextFieldObject::SetSpecial(Runtime& rt, std::string_view key, const Value& v) {
    if (key.empty()) return false;
    const Names n{rt, key};
    Rect& b = def.bounds;
    if (n == "_width" || n == "_height" || n == "_x" || n == "_y") {
        const double number = rt.ToNumber(v);
        // A non-finite number or a removed field changes nothing, but the assignment still counts
        // as handled.
        if (!std::isfinite(number) || Removed()) return true;
        const double twips = ToTwips(number);
        if (n == "_width") {
            // The magnitude is taken, so _width = -200 gives a 4000-twip width; xMin stays put and
            // only the far edge moves.
            b.xMax = b.xMin + static_cast<std::int32_t>(std::fabs(twips));
        } else if (n == "_height") {
            b.yMax = b.yMin + static_cast<std::int32_t>(std::fabs(twips));
        } else if (display) {
            Matrix& m = display->matrix;
            (n == "_x" ? m.tx : m.ty) = twips - CornerOffset(m, b, n == "_x");
            display->scriptTransformed = true;
            return true;
        }
        // Width and height change the bounds and so are laid out again; with no display object, _x
        // and _y reach here too.
        Changed();
        return true;
    }
    if (key[0] == '_') return ClipObject::SetSpecial(rt, key, v);
    auto flag = [&](bool& field) {
        field = rt.ToBoolean(v);
        Changed();
    };
    if (n == "text") {
        SetPlainText(DecodeMovieString(rt.ToString(v), 6));
        Changed();
        // The variable is written after the new text is laid out, so it receives the field's text
        // as it now stands.
        WriteVariable(rt);
    } else if (n == "htmlText") {
        const std::u32string s = DecodeMovieString(rt.ToString(v), 6);
        // Without the html flag, markup is stored as literal characters.
        if (def.html)
            SetHtmlText(s);
        else
            SetPlainText(s);
        Changed();
        WriteVariable(rt);
    } else if (n == "html") {
        const bool html = rt.ToBoolean(v);
        // Leaving html behind leaves its paragraph alignment too.
        if (def.html && !html) newFormat.align = TextAlign::Left;
        def.html = html;
    } else if (n == "autoSize") {
        if (v.type == Type::Boolean) {
            // A boolean true sizes from the left and false turns sizing off; SetAutoSize also
            // stops the file field keeping its aligned edge.
            SetAutoSize(v.boolean ? "left" : "none");
        } else {
            const std::string s = ToLowerAscii(rt.ToString(v));
            // Strings are matched after lower-casing, and any unknown mode turns sizing off.
            SetAutoSize(s == "left" || s == "right" || s == "center" ? s : "none");
        }
        Changed();
    } else if (n == "border") {
        flag(def.border);
    } else if (n == "borderColor") {
        borderColor = ToColour(rt, v);
        Changed();
    } else if (n == "background") {
        flag(def.background);
    } else if (n == "backgroundColor") {
        backgroundColor = ToColour(rt, v);
        Changed();
    } else if (n == "textColor") {
        newFormat.color = ToColour(rt, v);
        // Besides the new-text colour, every existing character takes the colour, overriding
        // setTextFormat colours.
        for (TextAttrs& a : attrs) a.color = newFormat.color;
        Changed();
    } else if (n == "wordWrap") {
        flag(def.wordWrap);
    } else if (n == "multiline") {
        def.multiline = rt.ToBoolean(v);
    } else if (n == "password") {
        flag(def.password);
    } else if (n == "maxChars") {
        const double m = rt.ToNumber(v);
        // Kept only in 1..65535 and cut to a whole number: 10.9 gives 10, while 0, negatives, NaN
        // and 70000 all give 0, which is no limit.
        def.maxLength = std::isfinite(m) && m > 0 && m < 65536 ? static_cast<std::uint16_t>(m) : 0;
    } else if (n == "embedFonts") {
        flag(def.useOutlines);
    } else if (n == "antiAliasType") {
        const std::string s = rt.ToString(v);
        // Matched case-sensitively; any other value leaves the setting as it was.
        if (s == "normal" || s == "advanced") antiAliasType = s;
    } else if (n == "gridFitType") {
        const std::string s = rt.ToString(v);
        if (s == "none" || s == "pixel" || s == "subpixel") gridFitType = s;
    } else if (n == "sharpness") {
        sharpness = rt.ToNumber(v);
    } else if (n == "thickness") {
        thickness = rt.ToNumber(v);
    } else if (n == "selectable") {
        selectable = rt.ToBoolean(v);
    } else if (n == "type") {
        const std::string s = ToLowerAscii(rt.ToString(v));
        // Matched after lower-casing; anything other than input or dynamic is ignored.
        if (s == "input" || s == "dynamic") def.readOnly = s == "dynamic";
    } else if (n == "variable") {
        def.variableName = v.IsNullish() ? std::string() : rt.ToString(v);
        // Undefined or null unbinds the field; a new name is synced at once so its value shows, or
        // it takes the field's text if missing.
        SyncFromVariable(rt);
    } else if (n == "condenseWhite") {
        condenseWhite = rt.ToBoolean(v);
    } else if (n == "mouseWheelEnabled") {
        mouseWheelEnabled = rt.ToBoolean(v);
    } else if (n == "restrict") {
        // An empty string is stored as null, the same as clearing it.
        restrict = v.IsNullish() || rt.ToString(v).empty() ? Value::Null() : Value(rt.ToString(v));
    } else if (n == "styleSheet") {
        // A non-object clears the style sheet to undefined.
        styleSheet = v.IsObject() ? v : Value();
    } else if (n == "filters") {
        SetClipFilters(rt, *this, v);
    } else if (n == "scroll" || n == "hscroll" || n == "bottomScroll" || n == "maxscroll" ||
               n == "maxhscroll" || n == "length" || n == "textWidth" || n == "textHeight") {
        // Fixed while no input arrives, or read-only.
    } else {
        // Names this field does not know go to the clip's own properties.
        return ClipObject::SetSpecial(rt, key, v);
    }
    return true;
}

}  // namespace swf::avm1
