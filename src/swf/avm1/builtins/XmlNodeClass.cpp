// XMLNode: the node properties (read through the prototype, so that a node's own properties
// stay free for a script's expandos) and the tree methods.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/XmlNode.h"

namespace swf::avm1 {

namespace {

// Every accessor on the prototype is defined with these flags, so it stays out of enumeration and
// cannot be deleted, leaving a node's own properties to the script.
constexpr std::uint8_t kHidden = flag::DontEnum | flag::DontDelete;

// A missing node reads as script null rather than undefined; for example, firstChild of a node
// with no children.
Value NodeValue(XmlNode* node) {
    return node ? Value(static_cast<Object*>(node)) : Value::Null();
}

// Absent text reads as null while an empty string stays "", so a script can tell the two apart.
Value TextValue(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value::Null();
}

using NodeGetter = Value (*)(Runtime&, XmlNode&);
using NodeSetter = void (*)(Runtime&, XmlNode&, const Value&);

// Both accessors unwrap `self` through XmlNode::From, so on an object that is not a node the
// getter gives undefined and the setter does nothing. A setter is installed even when `set` is
// null, and it then discards the value.
void NodeProperty(Runtime& rt, Object* proto, const char* name, NodeGetter get,
                  NodeSetter set = nullptr) {
    Property& p = proto->Define(name, Value(), kHidden);
    p.getter = rt.NewFunction([get](Runtime& r, Object* self, Args&) -> Value {
        XmlNode* node = XmlNode::From(self);
        return node ? get(r, *node) : Value();
    });
    p.setter = rt.NewFunction([set](Runtime& r, Object* self, Args& args) -> Value {
        XmlNode* node = XmlNode::From(self);
        if (node && set) set(r, *node, Arg(args, 0));
        return {};
    });
}

// Steps `step` places from the node's index among its parent's children. Signed arithmetic makes
// index 0 with step -1 give -1 and then null instead of wrapping; a parentless node also gives
// null.
XmlNode* Sibling(XmlNode& node, int step) {
    if (!node.parent) return nullptr;
    const auto& siblings = node.parent->children;
    const auto at = static_cast<std::ptrdiff_t>(node.IndexInParent()) + step;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(siblings.size())) return nullptr;
    return siblings[static_cast<std::size_t>(at)];
}

// Null and undefined clear the text, which then reads back as null; any other value goes through
// the runtime's string conversion.
std::optional<std::string> OptionalText(Runtime& rt, const Value& v) {
    if (v.IsNullish()) return std::nullopt;
    return rt.ToString(v);
}

void DefineProperties(Runtime& rt, Object* proto) {
    NodeProperty(rt, proto, "nodeType", [](Runtime&, XmlNode& n) { return Value(n.type); });
    NodeProperty(
        rt, proto, "nodeName", [](Runtime&, XmlNode& n) { return TextValue(n.name); },
        [](Runtime& r, XmlNode& n, const Value& v) { n.name = OptionalText(r, v); });
    NodeProperty(
        rt, proto, "nodeValue", [](Runtime&, XmlNode& n) { return TextValue(n.value); },
        [](Runtime& r, XmlNode& n, const Value& v) { n.value = OptionalText(r, v); });
    NodeProperty(
        rt, proto, "attributes", [](Runtime&, XmlNode& n) { return Value(n.attributes); },
        [](Runtime&, XmlNode& n, const Value& v) {
            // Only an object replaces the attributes; assigning a primitive leaves the current
            // attributes object in place.
            if (Object* o = v.AsObject()) n.attributes = o;
        });
    NodeProperty(rt, proto, "childNodes",
                 [](Runtime&, XmlNode& n) { return Value(static_cast<Object*>(n.childNodes)); });
    NodeProperty(rt, proto, "firstChild", [](Runtime&, XmlNode& n) {
        return NodeValue(n.children.empty() ? nullptr : n.children.front());
    });
    NodeProperty(rt, proto, "lastChild", [](Runtime&, XmlNode& n) {
        return NodeValue(n.children.empty() ? nullptr : n.children.back());
    });
    NodeProperty(rt, proto, "nextSibling",
                 [](Runtime&, XmlNode& n) { return NodeValue(Sibling(n, 1)); });
    NodeProperty(rt, proto, "previousSibling",
                 [](Runtime&, XmlNode& n) { return NodeValue(Sibling(n, -1)); });
    NodeProperty(rt, proto, "parentNode", [](Runtime&, XmlNode& n) { return NodeValue(n.parent); });
    NodeProperty(rt, proto, "prefix", [](Runtime&, XmlNode& n) { return TextValue(n.Prefix()); });
    NodeProperty(rt, proto, "localName",
                 [](Runtime&, XmlNode& n) { return TextValue(n.LocalName()); });
    // When Prefix() gives no value the result is null without any lookup; otherwise the prefix is
    // resolved through NamespaceForPrefix, and a lookup with no result also reads as null.
    NodeProperty(rt, proto, "namespaceURI", [](Runtime& r, XmlNode& n) {
        const auto prefix = n.Prefix();
        return prefix ? TextValue(n.NamespaceForPrefix(r, *prefix)) : Value::Null();
    });
}

void DefineMethods(Runtime& machine, Object* proto) {
    machine.Method(proto, "appendChild", [](Runtime& rt, Object* self, Args& args) -> Value {
        XmlNode* node = XmlNode::From(self);
        if (node) node->InsertChild(rt, XmlNode::From(Arg(args, 0)), node->children.size());
        return {};
    });
    machine.Method(proto, "insertBefore", [](Runtime& rt, Object* self, Args& args) -> Value {
        XmlNode* node = XmlNode::From(self);
        XmlNode* before = XmlNode::From(Arg(args, 1));
        // Acts only when the second argument is a child of this node. It inserts at that child's
        // current index, so the new node lands just before it; any other reference node makes the
        // call do nothing.
        if (node && before && before->parent == node)
            node->InsertChild(rt, XmlNode::From(Arg(args, 0)), before->IndexInParent());
        return {};
    });
    machine.Method(proto, "removeNode", [](Runtime& rt, Object* self, Args&) -> Value {
        if (XmlNode* node = XmlNode::From(self)) node->RemoveFromParent(rt);
        return {};
    });
    machine.Method(proto, "cloneNode", [](Runtime& rt, Object* self, Args& args) -> Value {
        XmlNode* node = XmlNode::From(self);
        if (!node) return {};
        // The first argument, converted to a boolean, is handed to Clone; called on a non-node the
        // method returns undefined.
        return Value(static_cast<Object*>(node->Clone(rt, rt.ToBoolean(Arg(args, 0)))));
    });
    machine.Method(proto, "hasChildNodes", [](Runtime&, Object* self, Args&) -> Value {
        XmlNode* node = XmlNode::From(self);
        return Value(node && !node->children.empty());
    });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        XmlNode* node = XmlNode::From(self);
        if (!node) return Value("");
        std::string out;
        // A document shows its declarations first.
        for (const char* name : {"xmlDecl", "docTypeDecl"}) {
            // The declarations are read as ordinary properties of `self`, so a node without them
            // prints only its tree; null or undefined ones are skipped.
            const Value decl = rt.Get(self, name);
            if (!decl.IsNullish()) out += rt.ToString(decl);
        }
        return Value(out + node->Serialise(rt));
    });
    machine.Method(proto, "getNamespaceForPrefix",
                   [](Runtime& rt, Object* self, Args& args) -> Value {
                       XmlNode* node = XmlNode::From(self);
                       if (!node) return {};
                       return TextValue(node->NamespaceForPrefix(rt, rt.ToString(Arg(args, 0))));
                   });
    machine.Method(proto, "getPrefixForNamespace",
                   [](Runtime& rt, Object* self, Args& args) -> Value {
                       XmlNode* node = XmlNode::From(self);
                       if (!node) return {};
                       return TextValue(node->PrefixForNamespace(rt, rt.ToString(Arg(args, 0))));
                   });
}

}  // namespace

XmlNode* NewXmlNode(Runtime& rt, Object* proto, const Value& type, const Value& text) {
    // An undefined type makes an element. An element takes `text` as its name and every other type
    // takes it as its value, each through OptionalText, so a null text stays absent.
    const int nodeType = type.IsUndefined() ? XmlNode::kElement : rt.ToInt32(type);
    auto* node = rt.Make<XmlNode>(rt, proto, nodeType);
    if (nodeType == XmlNode::kElement)
        node->name = OptionalText(rt, text);
    else
        node->value = OptionalText(rt, text);
    return node;
}

Object* RegisterXmlNode(Runtime& machine) {
    Object* proto = machine.NewObject();
    DefineProperties(machine, proto);
    DefineMethods(machine, proto);
    FunctionObject* ctor =
        machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }, proto);
    // Construction ignores the object the runtime passes in and returns a fresh node built on
    // `proto` from the type and text arguments.
    ctor->construct = [proto](Runtime& rt, Object*, Args& args) -> Value {
        return Value(static_cast<Object*>(NewXmlNode(rt, proto, Arg(args, 0), Arg(args, 1))));
    };
    machine.global->Define("XMLNode", Value(ctor), flag::DontEnum);
    return proto;
}

}  // namespace swf::avm1
