/*
 * Maps underscore property names to ClipProperty indices and answers the special names a clip
 * resolves before its ordinary members. GetSpecial tries, in turn, a child of that name, then
 * _parent, _root or _level0, _global, and last the property table through the host; SetSpecial
 * only reaches the table. TargetPath builds a slash or dot path by walking parent links.
 */
#include <array>

#include "swf/avm1/Clip.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

// Order must match ClipProperty: the index found here is cast straight to it.
constexpr std::array<const char*, static_cast<std::size_t>(ClipProperty::Count)> kNames = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

}  // namespace

int ClipPropertyIndex(std::string_view name) {
    // Matching ignores case, so "_X" gives 0; anything without a leading underscore is refused
    // before lowercasing.
    if (name.empty() || name[0] != '_') return -1;
    const std::string lower = ToLowerAscii(name);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (lower == kNames[i]) return static_cast<int>(i);
    return -1;
}

std::string ClipObject::TargetPath(bool dots) const {
    if (!parent) return dots ? "_level0" : "/";
    // A reference to a clip that has left the stage names nothing.
    if (Removed()) return "";
    std::string path;
    // Each step prepends its name: "b" inside "a" gives "/a/b", or "_level0.a.b" with dots.
    for (const ClipObject* c = this; c->parent; c = c->parent)
        path = (dots ? "." : "/") + c->name + path;
    return dots ? "_level0" + path : path;
}

bool ClipObject::GetSpecial(Runtime& rt, std::string_view key, Value& out) {
    if (!host_) return false;
    if (key.empty()) return false;
    // Children are looked up before the underscore names, so a child called "_parent" wins; a clip
    // with a parent but no display object skips this.
    if (display || !parent) {
        if (ClipObject* child = host_->Child(*this, key)) {
            out = Value(static_cast<Object*>(child));
            return true;
        }
    }
    if (key[0] != '_') return false;
    const std::string lower = ToLowerAscii(key);
    if (lower == "_parent") {
        out = parent ? Value(static_cast<Object*>(parent)) : Value();
        return true;
    }
    if (lower == "_root" || lower == "_level0") {
        out = rt.root ? Value(static_cast<Object*>(rt.root)) : Value();
        return true;
    }
    if (lower == "_global") {
        out = Value(rt.global);
        return true;
    }
    const int index = ClipPropertyIndex(key);
    if (index < 0) return false;
    out = host_->GetProperty(*this, static_cast<ClipProperty>(index));
    return true;
}

bool ClipObject::SetSpecial(Runtime&, std::string_view key, const Value& v) {
    // _parent, _root and _global are not in the table, so setting them returns false and leaves
    // ordinary assignment to the caller.
    if (!host_ || key.empty() || key[0] != '_') return false;
    const int index = ClipPropertyIndex(key);
    if (index < 0) return false;
    host_->SetProperty(*this, static_cast<ClipProperty>(index), v);
    return true;
}

}  // namespace swf::avm1
