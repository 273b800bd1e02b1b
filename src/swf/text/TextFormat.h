// Styled text as a text field holds it: paragraphs of runs, each run with its character format,
// each paragraph with its layout format. Lengths are in twips.
#pragma once

#include <string>
#include <vector>

#include "swf/Geometry.h"

namespace swf {

struct CharFormat {
    std::string font;   // face name as the movie writes it ("Arial", "_sans")
    double size = 240;  // em height
    Rgba color{0, 0, 0, 255};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double letterSpacing = 0;  // added after every character
    bool kerning = false;
    std::string url, target;  // of the link the text belongs to; empty for none
    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

enum class TextAlign : std::uint8_t { Left, Right, Center, Justify };

struct ParagraphFormat {
    TextAlign align = TextAlign::Left;
    double leftMargin = 0, rightMargin = 0;
    double indent = 0;  // first line only; may be negative
    double blockIndent = 0;
    double leading = 0;  // extra space below each line; may be negative
    bool bullet = false;
    std::vector<double> tabStops;
};

struct TextRunSpan {
    std::u32string text;
    CharFormat format;
};

struct Paragraph {
    ParagraphFormat format;
    std::vector<TextRunSpan> spans;
    CharFormat endFormat;  // the format of the break that ends it: sizes an empty line
};

using StyledText = std::vector<Paragraph>;

// Code points of a movie string: UTF-8 from SWF 6 on, single-byte (Windows-1252 read as
// Latin-1) before. Bytes that are not valid UTF-8 are taken as Latin-1.
std::u32string DecodeMovieString(const std::string& bytes, int swfVersion);

}  // namespace swf
