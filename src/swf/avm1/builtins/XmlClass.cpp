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
    machine.Method(proto, "load", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (args.empty()) return Value(false);
        FailDataLoad(rt, self, "XML.load", rt.ToString(args[0]));
        return Value(true);
    });
    machine.Method(proto, "sendAndLoad", [](Runtime& rt, Object*, Args& args) -> Value {
        if (args.empty()) return Value(false);
        FailDataLoad(rt, Arg(args, 1).AsObject(), "XML.sendAndLoad", rt.ToString(args[0]));
        return Value(true);
    });
    machine.Method(proto, "send", [](Runtime& rt, Object*, Args& args) -> Value {
        if (args.empty()) return Value(false);
        RefuseLoad(rt, "XML.send", rt.ToString(args[0]));
        return Value(true);
    });
    machine.Method(proto, "getBytesLoaded", [](Runtime& rt, Object* self, Args&) -> Value {
        return rt.Get(self, "_bytesLoaded");
    });
    machine.Method(proto, "getBytesTotal", [](Runtime& rt, Object* self, Args&) -> Value {
        return rt.Get(self, "_bytesTotal");
    });
    machine.Method(proto, "addRequestHeader", [](Runtime&, Object*, Args&) -> Value { return {}; });
    // The player's own handlers: text that arrived is parsed, and onLoad hears how it went.
    machine.Method(proto, "onData", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        const Value text = Arg(args, 0);
        if (text.IsUndefined()) {
            rt.CallMethod(Value(self), "onLoad", {Value(false)});
            return {};
        }
        rt.CallMethod(Value(self), "parseXML", {text});
        rt.Set(self, "loaded", Value(true));
        rt.CallMethod(Value(self), "onLoad", {Value(true)});
        return {};
    });
    machine.Method(proto, "onLoad", [](Runtime&, Object*, Args&) -> Value { return {}; });
    proto->Define("contentType", Value("application/x-www-form-urlencoded"), flag::DontEnum);
    proto->Define("ignoreWhite", Value(false), flag::DontEnum);
}

}  // namespace

void RegisterXml(Runtime& machine, Object* nodeProto) {
    Object* proto = machine.NewObject();
    proto->proto = nodeProto;
    DefineMethods(machine, proto, nodeProto);
    FunctionObject* ctor =
        machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }, proto);
    ctor->construct = [proto, nodeProto](Runtime& rt, Object*, Args& args) -> Value {
        auto* document = rt.Make<XmlNode>(rt, proto, XmlNode::kElement);
        const Value text = Arg(args, 0);
        if (!text.IsNullish()) ParseInto(rt, *document, rt.ToString(text), nodeProto);
        return Value(static_cast<Object*>(document));
    };
    machine.global->Define("XML", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
