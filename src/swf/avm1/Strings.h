// Script strings are kept as UTF-8; the script sees UTF-16 code units (length, indices,
// character codes), so methods that count convert.
#pragma once

#include <string>
#include <string_view>

namespace swf::avm1 {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
std::size_t Utf16Length(std::string_view utf8);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);

// Text made safe inside markup: &, <, > and " written as entities, and ' too when `apostrophes`.
std::string EscapeMarkup(std::string_view text, bool apostrophes);

}  // namespace swf::avm1
