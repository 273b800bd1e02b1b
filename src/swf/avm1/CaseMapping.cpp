/*
 * Maps case one UTF-16 unit at a time: ASCII letters and the units 0xC0 to 0xFE, except 0xD7 and
 * 0xF7, shift by 32, and every other unit is unchanged.
 */
#include "swf/avm1/CaseMapping.h"

namespace swf::avm1 {

char16_t UpperCaseUnit(char16_t c) {
    // 0xE9 becomes 0xC9, while 0xFF lies outside the range and stays as it is.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}

char16_t LowerCaseUnit(char16_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

std::u16string ToUpperCase(std::u16string s) {
    for (char16_t& c : s) c = UpperCaseUnit(c);
    return s;
}

std::u16string ToLowerCase(std::u16string s) {
    for (char16_t& c : s) c = LowerCaseUnit(c);
    return s;
}

}  // namespace swf::avm1
