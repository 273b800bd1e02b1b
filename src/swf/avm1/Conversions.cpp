// Conversions between value types, with the rules that change with the movie's version.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "swf/avm1/Clip.h"
#include "swf/avm1/Interpreter.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

std::string NumberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    if (std::fabs(d) < 1e15 && d == std::floor(d)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    // Fifteen significant digits; the exponent decides between plain and scientific form.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    // Digits that would round up past the largest number are cut instead.
    if (std::isinf(std::strtod(buf, nullptr))) {
        std::snprintf(buf, sizeof buf, "%.20e", d);
        char* cut = std::strchr(buf, 'e');
        std::memmove(buf + (d < 0 ? 17 : 16), cut, std::strlen(cut) + 1);
    }
    char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    std::string digits;
    for (char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = d < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
        return out;
    }
    if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    const auto intDigits = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= intDigits) {
        out += digits + std::string(intDigits - digits.size(), '0');
    } else {
        out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
    return out;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// SWF 4 reads the longest decimal prefix ("150a" is 150), and 0 when there is none.
double DecimalPrefix(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    bool digits = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, digits = true;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, digits = true;
    }
    if (!digits) return 0;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
        if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
            while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
            j = k;
        }
    }
    return std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr);
}

// "0x1F" (hexadecimal) and "017" (octal, every digit below 8) after an optional sign, from
// SWF 6 on. The digits wrap around 32 bits as they accumulate and the result is a signed 32-bit
// value: "0xFFFFFFFF" is -1. Nothing when the text has neither form.
std::optional<double> RadixPrefixed(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.size() < 2 || s[0] != '0') return std::nullopt;
    int radix = 8;
    if (s[1] == 'x' || s[1] == 'X') {
        radix = 16;
        s.remove_prefix(2);
        if (s.empty()) return NAN;
    }
    std::uint32_t bits = 0;
    for (char c : s) {
        int digit = 99;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= radix) {
            if (radix == 16) return NAN;
            return std::nullopt;  // "019", "0.5": plain decimal
        }
        bits = bits * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
    }
    const double value = static_cast<std::int32_t>(bits);
    return negative ? -value : value;
}

// The whole text as a decimal number: sign, digits, point, exponent; nothing else.
double WholeDecimal(std::string_view s) {
    std::size_t j = 0;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    bool digits = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, digits = true;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, digits = true;
    }
    if (!digits) return NAN;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        ++j;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        bool exponent = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, exponent = true;
        if (!exponent) return NAN;
    }
    if (j != s.size()) return NAN;
    return std::strtod(std::string(s).c_str(), nullptr);
}

}  // namespace

// SWF 5 on: leading white space is skipped, trailing is not ("5 " is NaN); "Infinity" is NaN
// too. SWF 6 adds hexadecimal and octal, but only right at the start: " 010" is ten.
double StringToNumber(std::string_view s, std::uint8_t version) {
    if (version < 5) return DecimalPrefix(s);
    if (version >= 6)
        if (const auto prefixed = RadixPrefixed(s)) return *prefixed;
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return WholeDecimal(s.substr(i));
}

double Runtime::ToNumber(const Value& v) {
    switch (v.type) {
        case Type::Undefined:
        case Type::Null:
            return version_ >= 7 ? NAN : 0.0;
        case Type::Boolean:
            return v.boolean ? 1 : 0;
        case Type::Number:
            return v.number;
        case Type::String:
            return StringToNumber(v.string, version_);
        case Type::Object: {
            const Value p = ToPrimitive(v);
            // SWF 4 reads an object that stays one as 0, as it reads any text without digits.
            if (p.IsObject()) return version_ < 5 ? 0.0 : NAN;
            return ToNumber(p);
        }
    }
    return NAN;
}

std::string Runtime::ToString(const Value& v) {
    switch (v.type) {
        case Type::Undefined:
            return version_ >= 7 ? "undefined" : "";
        case Type::Null:
            return "null";
        case Type::Boolean:
            return v.boolean ? "true" : "false";
        case Type::Number:
            return NumberToString(v.number);
        case Type::String:
            return v.string;
        case Type::Object: {
            if (v.object->Kind() == ObjectKind::Clip) {
                // A removed clip's reference names the clip now at its path, if any.
                const Value followed = FollowClip(*this, v);
                return followed.IsObject()
                           ? static_cast<ClipObject*>(followed.object)->TargetPath(true)
                           : "";
            }
            if (v.object->Kind() == ObjectKind::TextField)
                return static_cast<ClipObject*>(v.object)->TargetPath(true);
            const Value p = ToPrimitive(v, true);
            if (p.IsObject()) return p.object->IsFunction() ? "[type Function]" : "[type Object]";
            return ToString(p);
        }
    }
    return "";
}

bool Runtime::ToBoolean(const Value& v) const {
    switch (v.type) {
        case Type::Undefined:
        case Type::Null:
            return false;
        case Type::Boolean:
            return v.boolean;
        case Type::Number:
            return !std::isnan(v.number) && v.number != 0;
        case Type::String: {
            if (version_ >= 7) return !v.string.empty();
            const double n = StringToNumber(v.string, version_);
            return !std::isnan(n) && n != 0;
        }
        case Type::Object:
            return true;
    }
    return false;
}

// A number hint calls valueOf alone and keeps what it returns, an object included; an object
// without one (its prototype cut off) is undefined. A string hint tries toString, then valueOf;
// SWF 5 asks toString alone, and an object it does not turn into a primitive stays one.
Value Runtime::ToPrimitive(const Value& v, bool preferString) {
    if (!v.IsObject()) return v;
    Object* o = v.object;
    if (o->Kind() == ObjectKind::Clip && !preferString) return v;
    Args none;
    if (!preferString) {
        const Value f = Get(o, "valueOf");
        if (!f.IsObject() || !f.object->IsFunction()) return {};
        return Call(f, v, none);
    }
    for (const char* name : {"toString", "valueOf"}) {
        const Value f = Get(o, name);
        if (f.IsObject() && f.object->IsFunction()) {
            Value r = Call(f, v, none);
            if (!r.IsObject() || std::string_view(name) == "valueOf") return r;
        }
        if (version_ < 6) break;
    }
    return v;
}

Object* Runtime::ToObject(const Value& v) {
    switch (v.type) {
        case Type::Object:
            return v.object;
        case Type::Boolean:
            return Make<BoxedObject>(booleanProto, Caseless(), v);
        case Type::Number:
            return Make<BoxedObject>(numberProto, Caseless(), v);
        case Type::String:
            return Make<BoxedObject>(stringProto, Caseless(), v);
        default:
            return nullptr;
    }
}

std::int32_t Runtime::ToInt32(double d) {
    if (!std::isfinite(d)) return 0;
    d = std::trunc(d);
    d = std::fmod(d, 4294967296.0);
    if (d < 0) d += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(d));
}

std::string Runtime::TypeOf(const Value& v) const {
    switch (v.type) {
        case Type::Undefined:
            return "undefined";
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "boolean";
        case Type::Number:
            return "number";
        case Type::String:
            return "string";
        case Type::Object:
            if (v.object->IsFunction()) return "function";
            if (v.object->Kind() == ObjectKind::Clip) {
                const auto* clip = static_cast<const ClipObject*>(v.object);
                return clip->button || clip->video ? "object" : "movieclip";
            }
            return "object";
    }
    return "undefined";
}

bool Runtime::StrictEquals(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Type::Undefined:
        case Type::Null:
            return true;
        case Type::Boolean:
            return a.boolean == b.boolean;
        case Type::Number:
            // The reference's NaN equals itself.
            return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
        case Type::String:
            return a.string == b.string;
        case Type::Object:
            return a.object == b.object;
    }
    return false;
}

bool Runtime::LooseEquals(const Value& a, const Value& b) {
    if (a.type == b.type) return StrictEquals(a, b);
    if (a.IsNullish() && b.IsNullish()) return true;
    // An object meets undefined through its valueOf: one without any equals undefined.
    if (a.IsNullish() && b.IsObject() && b.object->Kind() != ObjectKind::Clip)
        return ToPrimitive(b).IsNullish();
    if (b.IsNullish() && a.IsObject() && a.object->Kind() != ObjectKind::Clip)
        return ToPrimitive(a).IsNullish();
    if (a.IsNullish() || b.IsNullish()) return false;
    if (a.type == Type::Number && b.type == Type::String) return a.number == ToNumber(b);
    if (a.type == Type::String && b.type == Type::Number) return ToNumber(a) == b.number;
    if (a.type == Type::Boolean) return LooseEquals(Value(a.boolean ? 1.0 : 0.0), b);
    if (b.type == Type::Boolean) return LooseEquals(a, Value(b.boolean ? 1.0 : 0.0));
    if (a.IsObject() && !b.IsObject()) {
        const Value p = ToPrimitive(a);
        return !p.IsObject() && LooseEquals(p, b);
    }
    if (b.IsObject() && !a.IsObject()) {
        const Value p = ToPrimitive(b);
        return !p.IsObject() && LooseEquals(a, p);
    }
    return false;
}

Value Runtime::LessThan(const Value& a, const Value& b) {
    // An operand whose valueOf gives an object makes the comparison false, and one on the left
    // stops the right from being converted at all. A clip is no number: undefined.
    auto staysObject = [](const Value& p) {
        return p.IsObject() && p.object->Kind() != ObjectKind::Clip;
    };
    const Value pa = ToPrimitive(a);
    if (staysObject(pa)) return Value(false);
    const Value pb = ToPrimitive(b);
    if (staysObject(pb)) return Value(false);
    if (pa.IsString() && pb.IsString()) return Value(ToUtf16(pa.string) < ToUtf16(pb.string));
    const double x = ToNumber(pa), y = ToNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return Value();
    return Value(x < y);
}

}  // namespace swf::avm1
