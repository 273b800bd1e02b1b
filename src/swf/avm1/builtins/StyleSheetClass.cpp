// TextField.StyleSheet: named styles (plain objects of CSS properties in camel case, as
// parseCSS reads "font-family" into fontFamily) and their translation into TextFormats. The
// translation reads each property as the reference player does: lengths as the whole number a
// text starts with, keywords in their exact case, colours only as "#" and six hex digits.
#include <cmath>
#include <optional>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/builtins/TextFormats.h"

namespace swf::avm1 {

namespace {

// The hidden, non-enumerable property of a sheet that holds its styles object, mapping each style
// name to its style.
constexpr const char* kStylesKey = "__styles";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only space, tab, newline and carriage return count as blanks.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole number a text starts with, after blanks and an optional sign; NaN when none.
double LeadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double n = 0;
    const std::size_t digits = i;
    // Digits build up in a double, so a long run loses precision instead of overflowing. Examples:
    // "  -12px" gives -12, "3.9" gives 3, and "+" or "px" gives NaN.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    if (i == digits) return std::nan("");
    return negative ? -n : n;
}

// A length property: nothing when the value is falsy, else its leading whole number.
std::optional<double> Length(Runtime& rt, const Value& v) {
    // 0, "", null and undefined give nothing at all. "abc" is truthy but has no digits, so it
    // gives NaN, which each caller treats in its own way.
    if (!rt.ToBoolean(v)) return std::nullopt;
    return LeadingInteger(rt.ToString(v));
}

// "a , b,,c " lists each family without its leading blanks, empty ones dropped.
std::string FontFamilies(std::string_view list) {
    // Trailing blanks stay in each family: "a , b,,c " gives "a ,b,c ".
    std::string out;
    while (true) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && IsBlank(item.front())) item.remove_prefix(1);
        if (!item.empty()) {
            if (!out.empty()) out += ',';
            out += item;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

std::optional<double> HexColour(std::string_view s) {
    // Only the exact form "#rrggbb" counts, with digits in either case: "#ff0000" is 16711680,
    // while "#f00" and "ff0000" give nothing.
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    double rgb = 0;
    for (char c : s.substr(1)) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        rgb = rgb * 16 + d;
    }
    return rgb;
}

// The TextFormat a style object stands for; null for null or undefined.
Value Transform(Runtime& rt, Object* formatProto, const Value& style) {
    // A style that is not an object, such as a number, still gets a format that holds only the two
    // defaults set next.
    if (style.IsNullish()) return Value::Null();
    Object* format = NewTextFormat(rt, formatProto);
    // Every result starts with display "block" and kerning false, which the properties below may
    // then override.
    SetTextFormatValue(format, "display", Value("block"));
    SetTextFormatValue(format, "kerning", Value(false));
    Object* o = style.AsObject();
    if (!o) return Value(format);
    const auto get = [&](const char* name) { return rt.Get(o, name); };
    // Null and undefined read as "", so they match no keyword instead of reading as "null".
    const auto text = [&](const char* name) {
        const Value v = get(name);
        return v.IsNullish() ? std::string() : rt.ToString(v);
    };
    if (auto c = HexColour(text("color"))) SetTextFormatValue(format, "color", Value(*c));
    // Keywords compare case-sensitively: "Inline" leaves display at "block".
    if (const std::string d = text("display"); d == "inline" || d == "none")
        SetTextFormatValue(format, "display", Value(d));
    if (const Value f = get("fontFamily"); rt.ToBoolean(f))
        SetTextFormatValue(format, "font", Value(FontFamilies(rt.ToString(f))));
    // The size must be positive, so "0", "-3" and a NaN from "abc" are all ignored.
    if (auto size = Length(rt, get("fontSize")); size && *size > 0)
        SetTextFormatValue(format, "size", Value(*size));
    if (const std::string s = text("fontStyle"); s == "normal" || s == "italic")
        SetTextFormatValue(format, "italic", Value(s == "italic"));
    if (const std::string s = text("fontWeight"); s == "normal" || s == "bold")
        SetTextFormatValue(format, "bold", Value(s == "bold"));
    // Kerning is on for a text "true" or a number whose whole part is not zero.
    if (const Value k = get("kerning"); k.IsString() || k.IsNumber()) {
        const std::string s = rt.ToString(k);
        const double n = LeadingInteger(s);
        SetTextFormatValue(format, "kerning", Value(s == "true" || (n == n && n != 0)));
    }
    // `whole` turns NaN into 0, so leading "abc" sets 0. letterSpacing skips this and can store
    // NaN.
    const auto whole = [](double n) { return n == n ? n : 0.0; };
    if (auto n = Length(rt, get("leading")))
        SetTextFormatValue(format, "leading", Value(whole(*n)));
    if (auto n = Length(rt, get("textIndent")))
        SetTextFormatValue(format, "indent", Value(whole(*n)));
    if (auto n = Length(rt, get("letterSpacing")))
        SetTextFormatValue(format, "letterSpacing", Value(*n));
    // Margins below zero are raised to 0.
    if (auto n = Length(rt, get("marginLeft")))
        SetTextFormatValue(format, "leftMargin", Value(std::max(whole(*n), 0.0)));
    if (auto n = Length(rt, get("marginRight")))
        SetTextFormatValue(format, "rightMargin", Value(std::max(whole(*n), 0.0)));
    // Unlike the other keywords, the alignment is lowercased first, so "CENTER" is accepted.
    if (const std::string a = ToLowerAscii(text("textAlign"));
        a == "left" || a == "center" || a == "right" || a == "justify")
        SetTextFormatValue(format, "align", Value(a));
    if (const std::string d = text("textDecoration"); d == "none" || d == "underline")
        SetTextFormatValue(format, "underline", Value(d == "underline"));
    return Value(format);
}

// Creates the hidden store the first time a sheet is used. A non-object value under the key is
// replaced by a new one, and no receiver gives null.
Object* Styles(Runtime& rt, Object* self) {
    if (!self) return nullptr;
    if (Object* styles = rt.Get(self, kStylesKey).AsObject()) return styles;
    Object* styles = rt.NewObject();
    self->Define(kStylesKey, Value(styles), flag::DontEnum);
    return styles;
}

// A copy of the enumerable properties of `from`.
Object* CopyOf(Runtime& rt, Object* from) {
    // The copy is a new object, so adding or replacing properties on it never touches the original
    // style.
    Object* copy = rt.NewObject();
    for (const std::string& key : from->OwnKeys(true)) copy->SetOwn(key, rt.Get(from, key));
    return copy;
}

// "font-size" as a style object names it: fontSize.
std::string CamelCase(std::string_view name) {
    // "font-size" gives "fontSize". A leading hyphen is dropped without raising the next letter,
    // so "-a-b" gives "aB". c - 32 maps only ASCII a–z to A–Z.
    std::string out;
    bool upper = false;
    for (char c : name) {
        if (c == '-') {
            upper = !out.empty();
            continue;
        }
        out += upper ? static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c) : c;
        upper = false;
    }
    return out;
}

// Reads "a, b { name: value; ... } ..." into styles; false at the first rule that does not
// close, leaving the rules before it in place.
bool ParseCss(Runtime& rt, Object* styles, std::string css) {
    // Comments go before any rule is read. The search restarts from the front each time, and a
    // comment that never closes erases everything after it.
    for (std::size_t open; (open = css.find("/*")) != std::string::npos;) {
        const std::size_t close = css.find("*/", open + 2);
        css.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    std::string_view rest = css;
    // Each pass consumes one "selectors { body }"; a blank remainder ends the parse successfully.
    while (!Trim(rest).empty()) {
        const std::size_t open = rest.find('{');
        const std::size_t close = rest.find('}');
        // Uses the first "}" anywhere in what remains. A missing brace, or a "}" before the "{",
        // fails here, and rules stored earlier stay in place.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return false;
        const std::string_view selectors = rest.substr(0, open);
        std::string_view body = rest.substr(open + 1, close - open - 1);
        rest.remove_prefix(close + 1);
        Object* style = rt.NewObject();
        // Declarations split at ";", and those without ":" are skipped. A name that repeats in one
        // body keeps its last value, and values stay trimmed strings.
        while (!body.empty()) {
            const std::size_t semi = body.find(';');
            const std::string_view decl = body.substr(0, semi);
            body.remove_prefix(semi == std::string_view::npos ? body.size() : semi + 1);
            const std::size_t colon = decl.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string name = CamelCase(Trim(decl.substr(0, colon)));
            if (!name.empty())
                style->SetOwn(name, Value(std::string(Trim(decl.substr(colon + 1)))));
        }
        std::string_view list = selectors;
        while (true) {
            const std::size_t comma = list.find(',');
            const std::string_view name = Trim(list.substr(0, comma));
            // Each selector gets its own copy, so in "a, b { ... }" the two styles are
            // independent. A later rule with the same selector replaces the earlier one and does
            // not merge with it.
            if (!name.empty()) styles->SetOwn(name, Value(CopyOf(rt, style)));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return true;
}

}  // namespace

void RegisterStyleSheet(Runtime& machine, Object* textFieldCtor, Object* formatProto) {
    Object* proto = machine.NewObject();
    machine.Method(proto, "setStyle", [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* styles = Styles(rt, self);
        if (!styles || args.empty()) return {};
        const std::string name = rt.ToString(args[0]);
        // A null or undefined style removes the name.
        if (Object* style = Arg(args, 1).AsObject())
            styles->SetOwn(name, Value(CopyOf(rt, style)));
        else if (Arg(args, 1).IsNullish())
            styles->DeleteOwn(name);
        return {};
    });
    machine.Method(proto, "getStyle", [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* styles = Styles(rt, self);
        // Only the store's own properties are looked up. The caller gets a copy, or null when the
        // name is absent or not an object.
        const Property* p = styles ? styles->FindOwn(rt.ToString(Arg(args, 0))) : nullptr;
        Object* style = p ? p->value.AsObject() : nullptr;
        return style ? Value(CopyOf(rt, style)) : Value::Null();
    });
    machine.Method(proto, "getStyleNames", [](Runtime& rt, Object* self, Args&) -> Value {
        std::vector<Value> names;
        if (Object* styles = Styles(rt, self))
            for (const std::string& key : styles->OwnKeys(true)) names.emplace_back(key);
        return Value(rt.NewArray(names));
    });
    machine.Method(proto, "clear", [](Runtime& rt, Object* self, Args&) -> Value {
        // Clearing swaps in a fresh, empty store.
        if (self) self->Define(kStylesKey, Value(rt.NewObject()), flag::DontEnum);
        return {};
    });
    machine.Method(proto, "parseCSS", [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* styles = Styles(rt, self);
        // Without a receiver there is nowhere to store styles, so the call gives false.
        if (!styles) return Value(false);
        return Value(ParseCss(rt, styles, rt.ToString(Arg(args, 0))));
    });
    machine.Method(proto, "transform", [formatProto](Runtime& rt, Object*, Args& args) -> Value {
        // The receiver is ignored; the format prototype captured at registration makes the result.
        return Transform(rt, formatProto, Arg(args, 0));
    });
    // Style sheets load from files or the network, which scripts may not reach.
    machine.Method(proto, "load", [](Runtime& rt, Object*, Args&) -> Value {
        rt.Warn("a style sheet was not loaded: scripts cannot read files or the network");
        return Value(false);
    });
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            // Binds the receiver as a plain sheet. Called without a receiver it gives undefined.
            rt.BindAsItself(self);
            return self ? Value(self) : Value();
        },
        proto);
    // StyleSheet is reached as TextField.StyleSheet, not as a global.
    textFieldCtor->Define("StyleSheet", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
