// Text field content to and from script strings: UTF-8, and the html text the reference player
// writes (upper-case tags, a paragraph's full font first, then only what changes).
#pragma once

#include <string>

namespace swf::avm1 {

struct TextAttrs;

std::string EncodeUtf8(const std::u32string& s);

}  // namespace swf::avm1
