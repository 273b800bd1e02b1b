/*
 * Turns markup into XmlNode children of a document in one left-to-right pass. Run looks at what
 * starts at pos_ and hands it to one reader, which moves pos_ past it. current_ is the open
 * element that new nodes are appended to: a start tag that is not self-closing makes its element
 * current, and a matching end tag climbs back to the parent. Comments are skipped, and the XML
 * declaration and DOCTYPE are kept as raw text in the result. The first fault sets result_.status,
 * which stops the loop, and nodes attached before it stay in the document.
 */
#include "swf/avm1/builtins/XmlParser.h"

#include <cstdint>

#include "swf/avm1/Runtime.h"
#include "swf/avm1/builtins/XmlNode.h"

namespace swf::avm1 {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool AllSpace(std::string_view text) {
    for (const char c : text)
        if (!IsSpace(c)) return false;
    return true;
}

// Writes the code point as one to four UTF-8 bytes chosen by its range; for example, 0xE9 gives
// 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The character a numeric reference ("#65", "#x41") names; nullopt when it is not one.
std::optional<std::uint32_t> NumericReference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Allowing at most eight digits keeps the running value within 32 bits before the range check
    // (99,999,999 or 0xFFFFFFFF at most).
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t code = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    // Zero and values past 0x10FFFF are refused, so a reference such as "&#x110000;" is left as
    // written.
    if (code == 0 || code > 0x10FFFF) return std::nullopt;
    return code;
}

class Parser {
  public:
    Parser(Runtime& rt, XmlNode& document, std::string_view text, bool ignoreWhite,
           Object* nodeProto)
        : rt_(rt),
          current_(&document),
          text_(text),
          ignoreWhite_(ignoreWhite),
          nodeProto_(nodeProto) {}

    // The longer markers are tested first because "<!--" and "<![CDATA[" both also begin with
    // "<!". A '<' that matches none of them falls through to a start tag.
    XmlParseResult Run(XmlNode& document) {
        while (pos_ < text_.size() && result_.status == xmlstatus::Ok) {
            if (text_[pos_] != '<')
                ReadText();
            else if (Ahead("<!--"))
                Skip("-->", xmlstatus::CommentOpen);
            else if (Ahead("<![CDATA["))
                ReadCdata();
            else if (Ahead("<!"))
                ReadDoctype();
            else if (Ahead("<?"))
                ReadDeclaration();
            else if (Ahead("</"))
                ReadEndTag(document);
            else
                ReadStartTag();
        }
        // An element still open when the text ends is a fault only if no earlier fault was
        // recorded.
        if (result_.status == xmlstatus::Ok && current_ != &document)
            result_.status = xmlstatus::StartTagUnmatched;
        return result_;
    }

  private:
    bool Ahead(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    void AddText(std::string value) {
        auto* node = rt_.Make<XmlNode>(rt_, nodeProto_, XmlNode::kText);
        node->value = std::move(value);
        current_->InsertChild(rt_, node, current_->children.size());
    }

    void ReadText() {
        std::size_t end = text_.find('<', pos_);
        if (end == std::string_view::npos) end = text_.size();
        const std::string_view raw = text_.substr(pos_, end - pos_);
        pos_ = end;
        // Only text made entirely of spaces is dropped; text with any other character keeps its
        // surrounding spaces.
        if (ignoreWhite_ && AllSpace(raw)) return;
        AddText(DecodeXmlEntities(raw));
    }

    // Skips past `end`; a missing end is the fault `status`. Returns what came before it.
    std::optional<std::string_view> Skip(std::string_view end, int status) {
        const std::size_t at = text_.find(end, pos_);
        if (at == std::string_view::npos) {
            result_.status = status;
            return std::nullopt;
        }
        const std::string_view skipped = text_.substr(pos_, at + end.size() - pos_);
        pos_ = at + end.size();
        return skipped;
    }

    void ReadCdata() {
        // Nine is the length of "<![CDATA[", and after Skip, pos_ - 3 backs over "]]>". So
        // "<![CDATA[a<b]]>" adds "a<b" undecoded, and "<![CDATA[]]>" adds an empty text node even
        // with ignoreWhite.
        const std::size_t start = pos_ + 9;
        if (!Skip("]]>", xmlstatus::CdataOpen)) return;
        AddText(std::string(text_.substr(start, pos_ - 3 - start)));
    }

    void ReadDoctype() {
        // An internal subset in brackets may hold '>' of its own.
        const std::size_t bracket = text_.find('[', pos_);
        const std::size_t close = text_.find('>', pos_);
        std::size_t end = close;
        // A '[' before the first '>' opens an internal subset, and the end is then the first '>'
        // after the next ']'. So "<!DOCTYPE a [<!ENTITY b 'c'>]>" ends at its final '>' and not
        // inside the entity.
        if (bracket != std::string_view::npos && bracket < close) {
            const std::size_t shut = text_.find(']', bracket);
            end = shut == std::string_view::npos ? shut : text_.find('>', shut);
        }
        if (end == std::string_view::npos) {
            result_.status = xmlstatus::DoctypeOpen;
            return;
        }
        // The whole declaration, from "<!" through '>', is kept as text, and a later one replaces
        // it.
        result_.docTypeDecl = std::string(text_.substr(pos_, end + 1 - pos_));
        pos_ = end + 1;
    }

    // The whole "<?...?>" run, markers included, becomes xmlDecl, and each later declaration
    // replaces the earlier one.
    void ReadDeclaration() {
        if (const auto decl = Skip("?>", xmlstatus::DeclarationOpen))
            result_.xmlDecl = std::string(*decl);
    }

    void ReadEndTag(XmlNode& document) {
        const std::size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos) {
            result_.status = xmlstatus::MalformedElement;
            return;
        }
        // Trailing spaces are trimmed from the name but leading ones are kept, so "</a >" matches
        // <a> while "</ a>" does not.
        std::string_view name = text_.substr(pos_ + 2, close - pos_ - 2);
        while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
        pos_ = close + 1;
        // An end tag with no element open is EndTagUnmatched. A name that differs from the open
        // element's is reported as StartTagUnmatched.
        if (current_ == &document) {
            result_.status = xmlstatus::EndTagUnmatched;
            return;
        }
        if (!current_->name || *current_->name != name) {
            result_.status = xmlstatus::StartTagUnmatched;
            return;
        }
        current_ = current_->parent;
    }

    // Stops at a space, '>', '/' or '='. Quotes and '<' become part of the name, and the result
    // may be empty.
    std::string_view ReadName() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '>' &&
               text_[pos_] != '/' && text_[pos_] != '=')
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }

    void ReadStartTag() {
        ++pos_;
        const std::string_view name = ReadName();
        if (name.empty()) {
            result_.status = xmlstatus::MalformedElement;
            return;
        }
        auto* element = rt_.Make<XmlNode>(rt_, nodeProto_, XmlNode::kElement);
        element->name = std::string(name);
        while (true) {
            SkipSpace();
            if (pos_ >= text_.size()) {
                result_.status = xmlstatus::MalformedElement;
                return;
            }
            if (Ahead("/>") || text_[pos_] == '>') break;
            const std::string_view attribute = ReadName();
            SkipSpace();
            // Each attribute needs a non-empty name, then '=' (spaces allowed around it), then a
            // quote.
            if (attribute.empty() || pos_ >= text_.size() || text_[pos_] != '=') {
                result_.status = xmlstatus::MalformedElement;
                return;
            }
            ++pos_;
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
                result_.status = xmlstatus::MalformedElement;
                return;
            }
            const char quote = text_[pos_++];
            // The value ends at the next quote of the same kind, so the other kind may appear
            // inside, as in a='say "hi"'.
            const std::size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos) {
                result_.status = xmlstatus::AttributeOpen;
                return;
            }
            const std::string key(attribute);
            // On a repeated attribute the first value wins: <a x="1" x="2"> keeps x as "1".
            if (!element->attributes->FindOwn(key))
                element->attributes->SetOwn(
                    key, Value(DecodeXmlEntities(text_.substr(pos_, end - pos_))));
            pos_ = end + 1;
        }
        // The element is attached only after its whole tag has been read, so a malformed start tag
        // leaves no node behind.
        current_->InsertChild(rt_, element, current_->children.size());
        // A self-closing tag stays a leaf; otherwise the element becomes current and what follows
        // is read into it.
        if (Ahead("/>")) {
            pos_ += 2;
        } else {
            ++pos_;
            current_ = element;
        }
    }

    Runtime& rt_;
    XmlNode* current_;
    // A view into the caller's text, which must outlive the parser; ParseXml runs it to completion
    // within one call.
    std::string_view text_;
    bool ignoreWhite_;
    Object* nodeProto_;
    std::size_t pos_ = 0;
    XmlParseResult result_;
};

}  // namespace

// Scans byte by byte. At '&' it looks for the next ';' no more than ten characters on, tries the
// case-sensitive named entities and then a numeric reference, and on success resumes after the
// ';'. Otherwise only the '&' is copied and scanning resumes right after it, so "&foo;" stays as
// written. Output is never rescanned, so "&amp;lt;" gives "&lt;".
std::string DecodeXmlEntities(std::string_view text) {
    static const std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t semi = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos || semi - i > 10) {
            out.push_back(text[i]);
            continue;
        }
        const std::string_view body = text.substr(i + 1, semi - i - 1);
        bool known = false;
        for (const auto& [entity, c] : kNamed) {
            if (body == entity) {
                out.push_back(c);
                known = true;
            }
        }
        if (!known) {
            if (const auto code = NumericReference(body)) {
                AppendUtf8(out, *code);
                known = true;
            }
        }
        if (known)
            i = semi;
        else
            out.push_back(text[i]);
    }
    return out;
}

XmlParseResult ParseXml(Runtime& rt, XmlNode& document, std::string_view text, bool ignoreWhite,
                        Object* nodeProto) {
    // The document receives nodes as they are read, so a failed parse leaves the partial tree in
    // it beside the error status.
    Parser parser(rt, document, text, ignoreWhite, nodeProto);
    return parser.Run(document);
}

}  // namespace swf::avm1
