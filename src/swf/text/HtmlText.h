// The subset of HTML a text field's html text uses: <p align>, <br>, <b>, <i>, <u>,
// <font face size color letterSpacing kerning>, <a>, <li>, <span>, <textformat> (indent,
// leftmargin, rightmargin, blockindent, leading, tabstops), entities. Unknown tags are ignored,
// their text kept; markup that never closes stays in force to the end. Paragraph and break tags
// start new lines only in multiline fields; line breaks in the text always do.
#pragma once

#include "swf/text/TextFormat.h"

namespace swf {

// `keepEmptyLast` keeps the empty paragraph a closing </p> or </li> at the very end opens, as
// the text scripts read has it; drawing leaves it out. Movies before SWF 8 read html their own
// way: text between tags that is nothing but blanks and line breaks is left out, and <font
// kerning> is not read.
StyledText ParseHtmlText(const std::u32string& html, const CharFormat& base,
                         const ParagraphFormat& baseParagraph, bool multiline,
                         bool keepEmptyLast = false, int swfVersion = 8);

// Plain text: every CR, LF or CR LF starts a new paragraph.
StyledText ParsePlainText(const std::u32string& text, const CharFormat& format,
                          const ParagraphFormat& paragraph);

}  // namespace swf
