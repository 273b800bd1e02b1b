// Upper and lower case of UTF-16 code units as the reference player maps them: one unit to
// one unit, by its own tables rather than today's Unicode.
#pragma once

#include <string>
#include <string_view>

namespace swf::avm1 {

char16_t UpperCaseUnit(char16_t c);
char16_t LowerCaseUnit(char16_t c);
std::u16string ToUpperCase(std::u16string s);
std::u16string ToLowerCase(std::u16string s);
// A UTF-8 name lowered by the same tables: what names compare by where case does not count.
std::string CaselessKey(std::string_view name);

}  // namespace swf::avm1
