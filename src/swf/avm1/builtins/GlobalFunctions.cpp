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

Value ParseInt(Runtime& rt, Object*, Args& args) {
    if (args.empty()) return {};
    const std::string text = rt.ToString(Arg(args, 0));
    int radix = args.size() > 1 ? rt.ToInt32(args[1]) : 0;
    std::size_t i = 0;
    while (i < text.size() && Space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (radix == 0) {
        if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            radix = 16;
            i += 2;
        } else if (i + 1 < text.size() && text[i] == '0') {
            // A leading zero means octal when every digit is one.
            bool octal = true;
            for (std::size_t j = i; j < text.size(); ++j)
                if (text[j] < '0' || text[j] > '7') octal = false;
            radix = octal ? 8 : 10;
        } else {
            radix = 10;
        }
    } else if (radix == 16 && i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    }
    if (radix < 2 || radix > 36) return Value(NAN);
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

Value ParseFloat(Runtime& rt, Object*, Args& args) {
    if (args.empty()) return {};
    const std::string text = rt.ToString(Arg(args, 0));
    std::size_t i = 0;
    while (i < text.size() && Space(text[i])) ++i;
    // The longest prefix that reads as a decimal number.
    std::size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    bool digits = false, point = false;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || (text[j] == '.' && !point))) {
        if (text[j] == '.')
            point = true;
        else
            digits = true;
        ++j;
    }
    if (!digits) return Value(NAN);
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
        if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
            j = k;
        }
    }
    return Value(std::strtod(text.substr(i, j - i).c_str(), nullptr));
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

Value Unescape(Runtime& rt, Object*, Args& args) {
    const std::string text = rt.ToString(Arg(args, 0));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && DigitValue(text[i + 1]) < 16 &&
            DigitValue(text[i + 2]) < 16) {
            out.push_back(
                static_cast<char>(DigitValue(text[i + 1]) * 16 + DigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i] == '+' ? ' ' : text[i]);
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
