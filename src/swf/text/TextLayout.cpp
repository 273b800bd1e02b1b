#include "swf/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace swf {

namespace {

constexpr double kDefaultTabStop = 720;  // twips between tab stops a paragraph does not set

struct Item {
    char32_t c = 0;
    const CharFormat* format = nullptr;
    const FontFace* face = nullptr;
    FontFace::Glyph glyph;
    double advance = 0;  // twips, with letter spacing and kerning
    // Added when scripts measure the text: a small-text font's advances count as whole pixels
    // there, though the glyphs are placed at their true advances.
    double measuredExtra = 0;
    double ascent = 0, descent = 0;
};

bool IsBreakable(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Where glyphs may reach: each glyph's advance by its face's ascent and descent.
struct InkBox {
    double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;

    void Add(double x0, double y0, double x1, double y1) {
        xMin = std::min(xMin, x0);
        yMin = std::min(yMin, y0);
        xMax = std::max(xMax, x1);
        yMax = std::max(yMax, y1);
    }
};

class Layouter {
  public:
    Layouter(const FieldGeometry& field, const FaceResolver& resolve, TextLayout& out, double top)
        : field_(field), resolve_(resolve), out_(out), y_(top) {}

    void Paragraph(const swf::Paragraph& p) {
        items_.clear();
        for (const TextRunSpan& span : p.spans) {
            const FontFace* face = Face(span.format);
            for (char32_t c : span.text) AddItem(field_.password ? U'*' : c, span.format, face);
        }
        // Kerning between neighbours of one face.
        for (std::size_t i = 0; i + 1 < items_.size(); ++i) {
            Item& a = items_[i];
            const Item& b = items_[i + 1];
            if (a.face && a.face == b.face && a.format->kerning)
                a.advance += a.face->Kerning(a.c, b.c) * a.format->size / a.face->EmSquare();
        }
        const ParagraphFormat& pf = p.format;
        const double inner = field_.bounds.xMax - field_.bounds.xMin - 2 * kTextGutter;
        std::size_t start = 0;
        bool first = true;
        do {
            // A negative indent may pull the first line into the margins, not past them.
            const double lead =
                std::max(0.0, pf.leftMargin + pf.blockIndent + (first ? pf.indent : 0));
            const double avail = inner - lead - pf.rightMargin;
            std::size_t end = BreakLine(start, avail, lead, pf);
            Line(p, start, end, lead, avail, end >= items_.size());
            // Spaces that ended a wrapped line do not start the next one.
            while (end < items_.size() && end > start && items_[end].c == ' ') ++end;
            start = end;
            first = false;
        } while (start < items_.size());
        paragraphStart_ += items_.size() + 1;
    }

    double Bottom() const { return y_; }
    double Widest() const { return widest_; }
    double WidestText() const { return widestText_; }
    double LastLeading() const { return lastLeading_; }
    int Lines() const { return lines_; }
    const InkBox& Ink() const { return ink_; }

  private:
    const FontFace* Face(const CharFormat& f) {
        auto it = faces_.find(&f);
        if (it != faces_.end()) return it->second;
        std::shared_ptr<const FontFace> face = resolve_(f);
        if (face && std::find(out_.faces.begin(), out_.faces.end(), face) == out_.faces.end())
            out_.faces.push_back(face);
        return faces_[&f] = face.get();
    }

    void AddItem(char32_t c, const CharFormat& f, const FontFace* face) {
        Item item;
        item.c = c;
        item.format = &f;
        item.face = face;
        if (face && face->EmSquare() > 0) {
            const double scale = f.size / face->EmSquare();
            item.glyph = face->Find(c);
            // The reference player keeps advances in whole twips, cut towards zero.
            const double advance = std::trunc(item.glyph.advance * scale);
            item.advance = advance + f.letterSpacing;
            if (face->WholePixelAdvances())
                item.measuredExtra = std::ceil(advance / kTwipsPerPixel) * kTwipsPerPixel - advance;
            item.ascent = face->Ascent() * scale;
            item.descent = face->Descent() * scale;
        }
        items_.push_back(item);
    }

    // Sets tab advances from the pen position; returns the end of the line starting at `start`.
    std::size_t BreakLine(std::size_t start, double avail, double lead, const ParagraphFormat& pf) {
        double x = 0;
        std::size_t lastBreak = start;
        for (std::size_t i = start; i < items_.size(); ++i) {
            Item& item = items_[i];
            if (item.c == '\t') {
                double stop = 0;
                for (double s : pf.tabStops)
                    if (s - lead > x) {
                        stop = s - lead;
                        break;
                    }
                if (stop <= x)
                    stop = (std::floor((x + lead) / kDefaultTabStop) + 1) * kDefaultTabStop - lead;
                item.advance = stop - x;
            }
            if (field_.wordWrap && i > start && !IsBreakable(item.c) && x + item.advance > avail) {
                if (lastBreak > start) return lastBreak;
                // A word is cut where it overflows, unless not even its first character fits:
                // then the line keeps the whole word.
                if (items_[start].advance <= avail) return i;
                while (i < items_.size() && !IsBreakable(items_[i].c)) ++i;
                return i;
            }
            x += item.advance;
            if (IsBreakable(item.c)) lastBreak = i + 1;
        }
        return items_.size();
    }

    void Line(const swf::Paragraph& p, std::size_t start, std::size_t end, double lead,
              double avail, bool lastOfParagraph) {
        double ascent = 0, descent = 0;
        if (start == end) {
            if (const FontFace* face = Face(p.endFormat); face && face->EmSquare() > 0) {
                ascent = face->Ascent() * p.endFormat.size / face->EmSquare();
                descent = face->Descent() * p.endFormat.size / face->EmSquare();
            }
        }
        std::size_t visibleEnd = end;  // trailing spaces take no room when aligning
        while (visibleEnd > start && IsBreakable(items_[visibleEnd - 1].c)) --visibleEnd;
        double width = 0, fullWidth = 0, measuredWidth = 0;
        int spaces = 0;
        for (std::size_t i = start; i < end; ++i) {
            ascent = std::max(ascent, items_[i].ascent);
            descent = std::max(descent, items_[i].descent);
            fullWidth += items_[i].advance;
            measuredWidth += items_[i].advance + items_[i].measuredExtra;
            if (i < visibleEnd) {
                width += items_[i].advance;
                spaces += items_[i].c == ' ';
            }
        }
        double x = field_.bounds.xMin + kTextGutter + lead;
        double extraPerSpace = 0;
        switch (p.format.align) {
            case TextAlign::Left:
                break;
            case TextAlign::Right:
                x += avail - width;
                break;
            case TextAlign::Center:
                x += (avail - width) / 2;
                break;
            case TextAlign::Justify:
                if (!lastOfParagraph && spaces > 0 && width < avail)
                    extraPerSpace = (avail - width) / spaces;
                break;
        }
        const double baseline = y_ + ascent;
        // The reference player sets a line's glyphs and underlines on its baseline cut down to
        // a whole twip, while the line's height keeps the exact ascent: at low quality a
        // glyph's aliased edges show the difference.
        const double glyphBaseline = std::floor(baseline);
        PlacedLine& line = out_.lines.emplace_back();
        line.begin = paragraphStart_ + start;
        line.top = y_;
        line.bottom = baseline + descent;
        for (std::size_t i = start; i < end; ++i) {
            const Item& item = items_[i];
            line.edges.push_back(x);
            if (item.glyph.outline && !item.glyph.outline->layers.empty()) {
                out_.glyphs.push_back({item.glyph.outline,
                                       item.format->size / item.face->EmSquare(), x, glyphBaseline,
                                       item.format->color, paragraphStart_ + i});
                ink_.Add(x, glyphBaseline - item.ascent, x + item.advance,
                         glyphBaseline + item.descent);
            }
            if (item.format->underline && i < visibleEnd) {
                auto& u = out_.underlines;
                const double thickness = std::max(20.0, std::round(item.format->size / 240) * 20);
                ink_.Add(x, glyphBaseline, x + item.advance, glyphBaseline + 20 + thickness);
                if (!u.empty() && u.back().x1 == x && u.back().y == glyphBaseline + 20 &&
                    u.back().color == item.format->color) {
                    u.back().x1 = x + item.advance;
                } else {
                    u.push_back(
                        {x, x + item.advance, glyphBaseline + 20, thickness, item.format->color});
                }
            }
            x += item.advance + (item.c == ' ' && i < visibleEnd ? extraPerSpace : 0);
        }
        line.edges.push_back(x);
        // The text's width counts trailing spaces, though aligning ignores them.
        widest_ = std::max(widest_, lead + fullWidth + p.format.rightMargin);
        widestText_ = std::max(widestText_, measuredWidth);
        y_ = baseline + descent + p.format.leading;
        lastLeading_ = p.format.leading;
        ++lines_;
    }

  private:
    const FieldGeometry& field_;
    const FaceResolver& resolve_;
    TextLayout& out_;
    std::vector<Item> items_;
    std::map<const CharFormat*, const FontFace*> faces_;
    double y_;
    std::size_t paragraphStart_ = 0;  // index of the paragraph's first character
    double widest_ = 0;               // with indents and margins: the room the text takes
    double widestText_ = 0;           // the text alone, as scripts measure it
    double lastLeading_ = 0;
    int lines_ = 0;
    InkBox ink_;
};

}  // namespace

TextLayout LayOutText(const StyledText& text, const FieldGeometry& field,
                      const FaceResolver& resolve) {
    TextLayout out;
    out.bounds = field.bounds;
    const double top = field.bounds.yMin + kTextGutter;
    Layouter layouter(field, resolve, out, top);
    for (const Paragraph& p : text) layouter.Paragraph(p);
    out.textWidth = layouter.WidestText();
    // Leading goes between lines; a single line keeps its own, as the reference measures it.
    out.textHeight = layouter.Bottom() - (layouter.Lines() > 1 ? layouter.LastLeading() : 0) - top;
    // A field with no text at all has no line to measure.
    const bool noText = std::all_of(text.begin(), text.end(), [&](const Paragraph& p) {
        return &p == &text.front() && std::all_of(p.spans.begin(), p.spans.end(),
                                                  [](const auto& s) { return s.text.empty(); });
    });
    if (noText) out.textHeight = 0;
    if (field.autoSize) {
        const TextAlign align = field.anchor   ? *field.anchor
                                : text.empty() ? TextAlign::Left
                                               : text.front().format.align;
        Rect& b = out.bounds;
        if (!field.wordWrap) {
            const auto width =
                static_cast<std::int32_t>(std::lround(layouter.Widest() + 2 * kTextGutter));
            const std::int32_t grow = width - (b.xMax - b.xMin);
            const std::int32_t shift = align == TextAlign::Right    ? -grow
                                       : align == TextAlign::Center ? -grow / 2
                                                                    : 0;
            // The text keeps its place: aligned in the old width, it sits where it does in the
            // new one.
            b.xMin += shift;
            b.xMax = b.xMin + width;
        }
        b.yMax = b.yMin + static_cast<std::int32_t>(std::trunc(out.textHeight + 2 * kTextGutter));
    }
    const auto& ink = layouter.Ink();
    out.overflows = ink.xMin < out.bounds.xMin || ink.yMin < out.bounds.yMin ||
                    ink.xMax > out.bounds.xMax || ink.yMax > out.bounds.yMax;
    return out;
}

}  // namespace swf
