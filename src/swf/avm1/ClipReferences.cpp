// References to clips that have left the stage. A reference keeps the target path the clip was
// made at: once the clip is gone it names whatever clip now stands at that path, and nothing
// when none does.
#include <string>
#include <vector>

#include "swf/avm1/Interpreter.h"

namespace swf::avm1 {

Value FollowClip(Runtime& rt, const Value& v) {
    if (!v.IsObject() || v.object->Kind() != ObjectKind::Clip) return v;
    auto* clip = static_cast<ClipObject*>(v.object);
    if (!clip->Removed() || !rt.host || !rt.root) return v;
    std::vector<const std::string*> names;
    for (const ClipObject* c = clip; c->parent; c = c->parent) names.push_back(&c->madeAs);
    ClipObject* at = rt.root;
    for (auto it = names.rbegin(); it != names.rend() && at; ++it) at = rt.host->Child(*at, **it);
    return at && at != clip && !at->Removed() ? Value(static_cast<Object*>(at)) : Value();
}

}  // namespace swf::avm1
