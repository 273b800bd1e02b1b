// Functions on _global: parseInt, parseFloat, isNaN, isFinite, escape, unescape, and the
// constants NaN and Infinity.
#include <cmath>
#include <cstdlib>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

bool IsSign(char c) {
    return c == '+' || c == '-';
}

bool HexPrefixAt(const std::string& text, std::size_t i) {
    return i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

// The reference's parseInt: a given radix must be 2 to 36 (undefined is not "no radix"). A
// "0x" right at the start is dropped whatever the radix; after a sign it takes the sign with
// it ("-0x1" reads "x1"). Without a radix, a leading zero followed only by octal digits (and
// nothing else, not even a space) means octal. Then white space, a sign and the digits.
Value ParseInt(Runtime& rt, Object*, Args& args) {
    if (args.empty()) return {};
    const std::string text = rt.ToString(args[0]);
    int radix = 0;
    if (args.size() > 1) {
        radix = rt.ToInt32(args[1]);
        if (radix < 2 || radix > 36) return Value(NAN);
    }
    std::size_t i = 0;
    if (HexPrefixAt(text, 0) || (!text.empty() && IsSign(text[0]) && HexPrefixAt(text, 1))) {
        i = 2;
        if (radix == 0) radix = 16;
    } else if (radix == 0) {
        const std::size_t first = !text.empty() && IsSign(text[0]) ? 1 : 0;
        bool octal = first < text.size() && text[first] == '0';
        for (std::size_t j = first; octal && j < text.size(); ++j)
            octal = text[j] >= '0' && text[j] <= '7';
        radix = octal ? 8 : 10;
    }
    while (i < text.size() && Space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && IsSign(text[i])) negative = text[i++] == '-';
    double value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i]);
        if (d >= radix) break;
        value = value * radix + d;
        any = true;
    }
    if (!any) return Value(NAN);
    return Value(negative ? -value : value);
}

// The reference's parseFloat: the longest number at the start, after white space. Fraction
// digits add up one place at a time (so ".1499999" is 0.14999990000000005, as there), a
// second point is skipped and ends any chance of an exponent, and the exponent wraps at 32
// bits.
Value ParseFloat(Runtime& rt, Object*, Args& args) {
    if (args.empty()) return {};
    const std::string text = rt.ToString(args[0]);
    std::size_t i = 0;
    while (i < text.size() && Space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && IsSign(text[i])) negative = text[i++] == '-';
    double value = 0, place = 1;
    int points = 0;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            ++points;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (points == 0) {
                value = value * 10 + (c - '0');
            } else {
                place /= 10;
                value += (c - '0') * place;
            }
        } else {
            break;
        }
    }
    if (!digits) return Value(NAN);
    if (points < 2 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        bool negativeExponent = false;
        if (k < text.size() && IsSign(text[k])) negativeExponent = text[k++] == '-';
        std::uint32_t exponent = 0;
        for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
            exponent = exponent * 10 + static_cast<std::uint32_t>(text[k] - '0');
        const auto power = static_cast<std::int32_t>(exponent);
        if (value != 0) value *= std::pow(10.0, negativeExponent ? -double(power) : power);
    }
    return Value(negative ? -value : value);
}

Value Escape(Runtime& rt, Object*, Args& args) {
    const std::string text = rt.ToString(Arg(args, 0));
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return Value(out);
}

// "%41" is a byte; a "%" with one or two characters that are not both hexadecimal digits is
// dropped with them. "+" is a space. The bytes make UTF-8 text.
Value Unescape(Runtime& rt, Object*, Args& args) {
    if (args.empty()) return {};
    const std::string text = rt.ToString(args[0]);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] != '%') {
            out.push_back(text[i]);
        } else if (i + 1 < text.size() && DigitValue(text[i + 1]) < 16) {
            if (i + 2 < text.size() && DigitValue(text[i + 2]) < 16)
                out.push_back(
                    static_cast<char>(DigitValue(text[i + 1]) * 16 + DigitValue(text[i + 2])));
            i += 2;
        } else {
            ++i;
        }
    }
    return Value(out);
}

}  // namespace

void RegisterGlobalFunctions(Runtime& machine) {
    Object* g = machine.global;
    machine.Method(g, "parseInt", ParseInt);
    machine.Method(g, "parseFloat", ParseFloat);
    // A missing argument is NaN, even where undefined itself reads as 0.
    machine.Method(g, "isNaN", [](Runtime& rt, Object*, Args& args) -> Value {
        return Value(args.empty() || std::isnan(rt.ToNumber(args[0])));
    });
    machine.Method(g, "isFinite", [](Runtime& rt, Object*, Args& args) -> Value {
        return Value(!args.empty() && std::isfinite(rt.ToNumber(args[0])));
    });
    machine.Method(g, "escape", Escape);
    machine.Method(g, "unescape", Unescape);
    g->Define("NaN", Value(NAN), flag::DontEnum);
    g->Define("Infinity", Value(INFINITY), flag::DontEnum);
}

}  // namespace swf::avm1
