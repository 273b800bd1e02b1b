/*
 * Keeps each node's children in `children`, with `parent` back-links, and after every change to a
 * node's children rebuilds the script-visible childNodes array from that vector. Inserting first
 * detaches the child from its old parent, and refuses loops. Namespace lookups climb from a node
 * through its parents, reading xmlns attributes. Serialising recurses through the children,
 * escaping text and attribute values.
 */
#include "swf/avm1/builtins/XmlNode.h"

#include <algorithm>

#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

bool StartsWith(const std::string& text, std::string_view start) {
    return text.compare(0, start.size(), start) == 0;
}

// The prefix an attribute declares when its name starts with "xmlns": what follows
// "xmlns:", or the default (empty) prefix for any other name that starts so.
std::optional<std::string> DeclaredPrefix(const std::string& attribute) {
    // "xmlns:foo" gives "foo", while "xmlns" and "xmlnsx" both give the empty prefix.
    if (!StartsWith(attribute, "xmlns")) return std::nullopt;
    if (attribute.size() > 5 && attribute[5] == ':') return attribute.substr(6);
    return std::string();
}

}  // namespace

XmlNode::XmlNode(Runtime& rt, Object* prototype, int nodeType)
    : Object(prototype, rt.Caseless()),
      type(nodeType),
      attributes(rt.NewObject()),
      childNodes(rt.NewArray()) {
    className = "XMLNode";
}

XmlNode* XmlNode::From(Object* object) {
    return object ? dynamic_cast<XmlNode*>(object) : nullptr;
}

XmlNode* XmlNode::From(const Value& value) {
    return From(value.AsObject());
}

void XmlNode::SyncChildNodes(Runtime&) {
    // Resetting the length first drops entries past the new count, so removed children don't
    // linger at high indices.
    childNodes->SetLength(0);
    for (std::size_t i = 0; i < children.size(); ++i)
        childNodes->SetOwn(std::to_string(i), Value(static_cast<Object*>(children[i])));
}

std::size_t XmlNode::IndexInParent() const {
    // A root answers 0, the same as a first child.
    if (!parent) return 0;
    const auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<std::size_t>(it - parent->children.begin());
}

bool XmlNode::InsertChild(Runtime& rt, XmlNode* child, std::size_t at) {
    if (!child) return false;
    // Refuses when the child is this node or one of its ancestors.
    for (const XmlNode* n = this; n; n = n->parent)
        if (n == child) return false;
    // Moving within the same parent: removal shifts later slots down by one. With [A,B,C],
    // inserting A at 2 gives at 1, then [B,C], and finally [B,A,C].
    if (child->parent == this && child->IndexInParent() < at) --at;
    child->RemoveFromParent(rt);
    // An index past the end appends.
    at = std::min(at, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->parent = this;
    SyncChildNodes(rt);
    return true;
}

void XmlNode::RemoveFromParent(Runtime& rt) {
    if (!parent) return;
    XmlNode* from = parent;
    std::erase(from->children, this);
    parent = nullptr;
    from->SyncChildNodes(rt);
}

void XmlNode::RemoveAllChildren(Runtime& rt) {
    // Children are only unlinked; their own subtrees stay intact.
    for (XmlNode* child : children) child->parent = nullptr;
    children.clear();
    SyncChildNodes(rt);
}

XmlNode* XmlNode::Clone(Runtime& rt, bool deep) const {
    // The copy shares the prototype and copies attribute values, but not accessors; a shallow copy
    // has no children.
    auto* copy = rt.Make<XmlNode>(rt, proto, type);
    copy->name = name;
    copy->value = value;
    for (const Property& p : attributes->Properties())
        if (!p.IsAccessor()) copy->attributes->SetOwn(p.name, p.value);
    if (deep) {
        for (const XmlNode* child : children) {
            XmlNode* c = child->Clone(rt, true);
            // Clones are linked directly, and childNodes is synced once at the end.
            c->parent = copy;
            copy->children.push_back(c);
        }
        copy->SyncChildNodes(rt);
    }
    return copy;
}

std::optional<std::string> XmlNode::Prefix() const {
    if (!name) return std::nullopt;
    const std::size_t colon = name->find(':');
    // No colon gives the empty prefix; "a:b:c" gives prefix "a" and local name "b:c".
    return colon == std::string::npos ? std::string() : name->substr(0, colon);
}

std::optional<std::string> XmlNode::LocalName() const {
    if (!name) return std::nullopt;
    const std::size_t colon = name->find(':');
    return colon == std::string::npos ? *name : name->substr(colon + 1);
}

std::optional<std::string> XmlNode::NamespaceForPrefix(Runtime& rt,
                                                       const std::string& prefix) const {
    // The nearest declaration wins: this node first, then each parent in turn.
    for (const XmlNode* n = this; n; n = n->parent) {
        for (const std::string& key : n->attributes->OwnKeys(true)) {
            const auto declared = DeclaredPrefix(key);
            if (declared && *declared == prefix) return rt.ToString(rt.Get(n->attributes, key));
        }
    }
    return std::nullopt;
}

std::optional<std::string> XmlNode::PrefixForNamespace(Runtime& rt, const std::string& uri) const {
    for (const XmlNode* n = this; n; n = n->parent) {
        for (const std::string& key : n->attributes->OwnKeys(true)) {
            const auto declared = DeclaredPrefix(key);
            // Returns the first prefix bound to uri, which is empty for a default xmlns.
            if (declared && rt.ToString(rt.Get(n->attributes, key)) == uri) return declared;
        }
    }
    return std::nullopt;
}

std::string XmlNode::Serialise(Runtime& rt) const {
    std::string out;
    SerialiseInto(rt, out);
    return out;
}

void XmlNode::SerialiseInto(Runtime& rt, std::string& out) const {
    // A non-element writes only its escaped value, and nothing when the value is null.
    if (type != kElement) {
        out += EscapeMarkup(value.value_or(""), true);
        return;
    }
    // An unnamed element writes only its children, with no tags.
    if (name) {
        out += '<';
        out += *name;
        for (const std::string& key : attributes->OwnKeys(true)) {
            out += ' ';
            out += key;
            out += "=\"";
            out += EscapeMarkup(rt.ToString(rt.Get(attributes, key)), true);
            out += '"';
        }
        if (children.empty()) {
            out += " />";
            return;
        }
        out += '>';
    }
    for (const XmlNode* child : children) child->SerialiseInto(rt, out);
    if (name) {
        out += "</";
        out += *name;
        out += '>';
    }
}

}  // namespace swf::avm1
