// XML nodes as scripts see them: an element or a text node in a tree. Each node is a script
// object of its own; its parent, children and attributes are kept here and shown to scripts
// through XMLNode.prototype's properties. `childNodes` is an array the node rebuilds whenever
// its children change, so a script that edits that array does not corrupt the tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "swf/avm1/Object.h"

namespace swf::avm1 {

class XmlNode : public Object {
  public:
    static constexpr int kElement = 1, kText = 3;

    XmlNode(Runtime& rt, Object* prototype, int type);
    ObjectKind Kind() const override { return ObjectKind::Other; }

    // The node `value` is a script object of this kind, or null.
    static XmlNode* From(const Value& value);
    static XmlNode* From(Object* object);

    int type;
    // Elements have a name and text nodes a value; null (nullopt) otherwise.
    std::optional<std::string> name;
    std::optional<std::string> value;
    XmlNode* parent = nullptr;
    std::vector<XmlNode*> children;
    Object* attributes;
    ArrayObject* childNodes;

    // Tree edits. Appending or inserting a node takes it from its old parent first; a node
    // cannot be put under itself or its own descendants (false, nothing changes).
    bool InsertChild(Runtime& rt, XmlNode* child, std::size_t at);
    void RemoveFromParent(Runtime& rt);
    void RemoveAllChildren(Runtime& rt);
    std::size_t IndexInParent() const;
    XmlNode* Clone(Runtime& rt, bool deep) const;

    // Namespaces: the prefix before the name's colon and the part after it; the URI an
    // `xmlns` attribute of this node or an ancestor gives a prefix, and the reverse.
    std::optional<std::string> Prefix() const;
    std::optional<std::string> LocalName() const;
    std::optional<std::string> NamespaceForPrefix(Runtime& rt, const std::string& prefix) const;
    std::optional<std::string> PrefixForNamespace(Runtime& rt, const std::string& uri) const;

    // The markup of this node and everything under it.
    std::string Serialise(Runtime& rt) const;

  private:
    void SyncChildNodes(Runtime& rt);
    void SerialiseInto(Runtime& rt, std::string& out) const;
};

// "&amp;", "&lt;", ... for the five characters markup reserves.

}  // namespace swf::avm1
