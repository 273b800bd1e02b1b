// XML: a document node that parses markup, makes nodes, and loads or sends. Loading and
// sending never reach a file or the network; they fail as a missing file does.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/LoadRequests.h"
#include "swf/avm1/builtins/XmlNode.h"
#include "swf/avm1/builtins/XmlParser.h"

namespace swf::avm1 {

namespace {

void ParseInto(Runtime& rt, XmlNode& document, const std::string& text, Object* nodeProto) {
    document.RemoveAllChildren(rt);
    const bool ignoreWhite = rt.ToBoolean(rt.Get(&document, "ignoreWhite"));
    const XmlParseResult result = ParseXml(rt, document, text, ignoreWhite, nodeProto);
    if (result.xmlDecl) rt.Set(&document, "xmlDecl", Value(*result.xmlDecl));
    if (result.docTypeDecl) rt.Set(&document, "docTypeDecl", Value(*result.docTypeDecl));
    rt.Set(&document, "status", Value(result.status));
}

void DefineMethods(Runtime& machine, Object* proto, Object* nodeProto) {
    machine.Method(proto, "parseXML", [nodeProto](Runtime& rt, Object* self, Args& args) -> Value {
        if (XmlNode* document = XmlNode::From(self))
            ParseInto(rt, *document, rt.ToString(Arg(args, 0)), nodeProto);
        return {};
    });
    machine.Method(proto, "createElement", [nodeProto](Runtime& rt, Object*, Args& args) -> Value {
        return Value(static_cast<Object*>(
            NewXmlNode(rt, nodeProto, Value(XmlNode::kElement), Arg(args, 0))));
    });
    machine.Method(proto, "createTextNode", [nodeProto](Runtime& rt, Object*, Args& args) -> Value {
        return Value(
            static_cast<Object*>(NewXmlNode(rt, nodeProto, Value(XmlNode::kText), Arg(args, 0))));
    });
    AddDataLoaderMethods(machine, proto, "XML", "parseXML");
}

}  // namespace

// XML.prototype is itself an empty element, with no constructor of its own (it finds
// XMLNode's). Whitespace is kept unless a document or the prototype sets ignoreWhite; each
// document has its own content type.
void RegisterXml(Runtime& machine, Object* nodeProto) {
    auto* proto = machine.Make<XmlNode>(machine, nodeProto, XmlNode::kElement);
    DefineMethods(machine, proto, nodeProto);
    FunctionObject* ctor =
        machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }, proto);
    proto->DeleteOwn("constructor");
    ctor->construct = [proto, nodeProto](Runtime& rt, Object*, Args& args) -> Value {
        auto* document = rt.Make<XmlNode>(rt, proto, XmlNode::kElement);
        document->Define("contentType", Value("application/x-www-form-urlencoded"), flag::DontEnum);
        const Value text = Arg(args, 0);
        if (!text.IsNullish()) ParseInto(rt, *document, rt.ToString(text), nodeProto);
        return Value(static_cast<Object*>(document));
    };
    machine.global->Define("XML", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
