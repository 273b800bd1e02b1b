// Reads markup into an XML document the way the reference player's lenient parser does:
// comments are dropped, the XML declaration and the DOCTYPE are kept aside as text, entities
// in text and attribute values are decoded, and the first fault ends the parse with a status
// code while the nodes read before it stay.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace swf::avm1 {

class Object;
class Runtime;
class XmlNode;

namespace xmlstatus {
constexpr int Ok = 0, CdataOpen = -2, DeclarationOpen = -3, DoctypeOpen = -4, CommentOpen = -5,
              MalformedElement = -6, AttributeOpen = -8, StartTagUnmatched = -9,
              EndTagUnmatched = -10;
}  // namespace xmlstatus

struct XmlParseResult {
    int status = xmlstatus::Ok;
    std::optional<std::string> xmlDecl;
    std::optional<std::string> docTypeDecl;
};

// Adds the nodes `text` describes to `document` (new nodes take the document's prototype
// chain for XMLNode objects from `nodeProto`). `ignoreWhite` drops text made only of spaces.
XmlParseResult ParseXml(Runtime& rt, XmlNode& document, std::string_view text, bool ignoreWhite,
                        Object* nodeProto);

// Text with its entities (&lt; &#65; &#x41; ...) decoded; unknown ones stay as written.
std::string DecodeXmlEntities(std::string_view text);

}  // namespace swf::avm1
