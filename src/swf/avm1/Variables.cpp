// Variable lookup along the scope chain, and the path syntaxes that name clips and variables:
// slashes ("/a/b", "../c"), dots ("_root.a.b") and a colon before a variable ("/a:b").
#include <cmath>
#include <cstdlib>
#include <optional>

#include "swf/avm1/Interpreter.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

bool EqualsName(Activation& act, std::string_view a, std::string_view b) {
    if (act.version >= 7) return a == b;
    return ToLowerAscii(a) == ToLowerAscii(b);
}

// "_level0", and any name that starts with "_level" and digits reading 0 ("_level0abc"): the
// player reads the level's number as far as it goes.
bool NamesLevelZero(Activation& act, std::string_view name) {
    constexpr std::string_view prefix = "_level";
    if (name.size() <= prefix.size() || !EqualsName(act, name.substr(0, prefix.size()), prefix))
        return false;
    std::size_t i = prefix.size();
    if (name[i] < '0' || name[i] > '9') return false;
    while (i < name.size() && name[i] == '0') ++i;
    return i == name.size() || name[i] < '1' || name[i] > '9';
}

// Names every scope resolves the same way.
bool Intrinsic(Activation& act, std::string_view name, Value& out) {
    if (EqualsName(act, name, "this")) {
        if (act.thisValue) {
            out = *act.thisValue;
            return true;
        }
        out = act.self ? Value(act.self) : Value();
        return true;
    }
    if (EqualsName(act, name, "_global") && act.version >= 6) {
        out = Value(act.rt.global);
        return true;
    }
    if (EqualsName(act, name, "_root") || NamesLevelZero(act, name)) {
        out = act.rt.root ? Value(static_cast<Object*>(act.rt.root)) : Value();
        return true;
    }
    return false;
}

bool IsRemovedClip(const Object* o) {
    return o && o->Kind() == ObjectKind::Clip && static_cast<const ClipObject*>(o)->Removed();
}

// The clip a timeline scope stands for: a removed clip's place goes to the live target.
Object* ScopeObject(Activation& act, const Scope& s) {
    if (s.kind == Scope::Kind::Target && IsRemovedClip(s.object)) return LiveTarget(act);
    return s.object;
}

Value LookupName(Activation& act, std::string_view name) {
    Value out;
    if (EqualsName(act, name, "this") && Intrinsic(act, name, out)) return out;
    // A variable named _root or _global hides the real one.
    for (Scope* s = act.scope.get(); s; s = s->parent.get()) {
        // SWF 4 code sees no globals: NaN and Infinity are plain undefined names there.
        if (s->kind == Scope::Kind::Global && act.version < 5) break;
        Object* o = ScopeObject(act, *s);
        if (act.rt.Has(o, name)) return act.rt.Get(o, name);
    }
    if (Intrinsic(act, name, out)) return out;
    return {};
}

// One step of a path from `from`.
Object* Step(Activation& act, Object* from, std::string_view segment) {
    if (!from) return nullptr;
    if (segment == ".." || EqualsName(act, segment, "_parent")) {
        auto* clip = from->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(from) : nullptr;
        return clip ? clip->parent : nullptr;
    }
    if (EqualsName(act, segment, "_root") || NamesLevelZero(act, segment)) return act.rt.root;
    if (EqualsName(act, segment, "_global")) return act.rt.global;
    if (EqualsName(act, segment, "this")) return act.self;
    return act.rt.Get(from, segment).AsObject();
}

// Splits "path:var" or "path.var" into the path and the variable at the last colon or dot;
// false for a plain name. SWF 4 paths have no dots.
bool SplitPath(const Activation& act, std::string_view path, std::string_view& target,
               std::string_view& name) {
    const std::size_t colon = path.rfind(':');
    const std::size_t lastDot = act.version < 5 ? std::string_view::npos : path.rfind('.');
    const bool dotLast = colon != std::string_view::npos && lastDot != std::string_view::npos &&
                         lastDot > colon + 1 && path[lastDot - 1] != '.';
    if (colon != std::string_view::npos && !dotLast) {
        target = path.substr(0, colon);
        name = path.substr(colon + 1);
        return true;
    }
    const std::size_t dot = act.version < 5 ? std::string_view::npos : path.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && path[dot - 1] != '.') {
        target = path.substr(0, dot);
        name = path.substr(dot + 1);
        return true;
    }
    if (path.find('/') != std::string_view::npos) {
        const std::size_t slash = path.rfind('/');
        target = path.substr(0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
        return true;
    }
    return false;
}

}  // namespace

ClipObject* TimelineTarget(Activation& act) {
    if (act.target) return act.target;
    // Before SWF 7 a target that is not there hands timeline actions to the root; from SWF 7
    // on they go nowhere, as property reads of that target find nothing.
    return act.invalidTarget && act.version < 7 ? act.rt.root : nullptr;
}

ClipObject* SetTargetValue(Activation& act, const Value& target, bool& named) {
    named = true;
    if (target.IsNullish()) {
        // Before SWF 7 no target means the code's own clip; from SWF 7 on, none at all.
        named = act.version >= 7;
        return nullptr;
    }
    if (target.IsString() && target.string.empty()) {
        named = false;
        return nullptr;
    }
    // A clip is found again by its path, as any target is.
    std::string path;
    if (Object* o = target.AsObject(); o && o->Kind() == ObjectKind::Clip)
        path = static_cast<ClipObject*>(o)->TargetPath(true);
    else
        path = act.rt.ToString(target);
    Object* found = path.empty() ? nullptr : ResolveTarget(act, path);
    return found && found->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(found) : nullptr;
}

Value LookupFunction(Activation& act, std::string_view name, Object*& self) {
    self = nullptr;
    std::string_view targetPath, member;
    if (SplitPath(act, name, targetPath, member)) {
        Object* target = ResolveTarget(act, targetPath);
        if (!target) return {};
        if (target->Kind() == ObjectKind::Clip) self = target;
        return act.rt.Get(target, member);
    }
    Value out;
    if (Intrinsic(act, name, out)) return out;
    for (Scope* s = act.scope.get(); s; s = s->parent.get()) {
        Object* o = ScopeObject(act, *s);
        if (!act.rt.Has(o, name)) continue;
        Value f = act.rt.Get(o, name);
        // A function found on a `with` object runs on it, one in a function's locals on
        // those locals, and a clip's built-in method called by its bare name acts on that
        // clip.
        if (s->kind == Scope::Kind::With || s->kind == Scope::Kind::Local ||
            (o->Kind() == ObjectKind::Clip && f.IsObject() && f.object->IsFunction() &&
             !static_cast<FunctionObject*>(f.object)->script))
            self = o;
        return f;
    }
    return {};
}

Object* LiveTarget(Activation& act) {
    // The target when it is still on the stage, else the clip the code runs from, else the
    // root: where variables and relative paths go once clips are removed under the script.
    if (!act.target) return nullptr;  // tellTarget named nothing
    if (!act.target->Removed()) return act.target;
    if (act.baseTarget && !act.baseTarget->Removed()) return act.baseTarget;
    return act.rt.root;
}

namespace {

// "_level0" or "_flash0" opening a SWF 4 path, read as far as its digits go ("_level0:a" is
// the root).
bool OpensAtLevelZero(Activation& act, std::string_view segment) {
    for (std::string_view prefix : {"_level", "_flash"}) {
        if (segment.size() <= prefix.size() ||
            !EqualsName(act, segment.substr(0, prefix.size()), prefix))
            continue;
        std::size_t i = prefix.size();
        if (segment[i] < '0' || segment[i] > '9') return false;
        while (i < segment.size() && segment[i] == '0') ++i;
        return i == segment.size() || segment[i] < '1' || segment[i] > '9';
    }
    return false;
}

// SWF 4 paths are slashes alone: colons and dots are part of clip names, a level is named only
// at the start, and `_root`, `this` and `_parent` are plain names.
Object* ResolveSwf4Target(Activation& act, std::string_view path) {
    Object* at = LiveTarget(act);
    bool first = true;
    if (!path.empty() && path[0] == '/') {
        at = act.rt.root;
        path.remove_prefix(1);
        first = false;
    }
    while (!path.empty() && at) {
        const std::size_t cut = path.find('/');
        const std::string_view segment = path.substr(0, cut);
        if (segment.empty()) return nullptr;  // "//" names nothing
        if (first && OpensAtLevelZero(act, segment)) {
            at = act.rt.root;
        } else if (segment == "..") {
            auto* clip = at->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(at) : nullptr;
            at = clip ? clip->parent : nullptr;
        } else {
            auto* clip = at->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(at) : nullptr;
            at = clip && act.rt.host ? act.rt.host->Child(*clip, segment) : nullptr;
        }
        first = false;
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return at;
}

}  // namespace

Object* ResolveTarget(Activation& act, std::string_view path, bool variables) {
    if (act.version < 5) return ResolveSwf4Target(act, path);
    Object* at = LiveTarget(act);
    if (path.empty()) return at;
    bool first = true;
    if (path[0] == '/') {
        at = act.rt.root;
        path.remove_prefix(1);
        if (path.empty()) return at;
        // "/:name" is the root's member of that name.
        if (path[0] == ':') {
            path.remove_prefix(1);
            first = false;
        }
    }
    // After a slash, a dot is part of a name until a colon.
    bool slashed = act.version < 5;
    while (!path.empty() && at) {
        std::size_t cut = path.find_first_of(slashed ? "/:" : "/:.");
        std::string_view segment = path.substr(0, cut);
        if (path.substr(0, 2) == "..") {
            segment = "..";
            cut = path.size() > 2 ? 2 : std::string_view::npos;
        }
        if (first && segment != ".." && path[0] != '/') {
            Value v;
            if (Intrinsic(act, segment, v)) {
                at = v.AsObject();
            } else {
                Object* child = Step(act, at, segment);
                if (!child && variables && path.find('/') == std::string_view::npos)
                    child = LookupName(act, segment).AsObject();
                at = child;
            }
        } else if (!segment.empty()) {
            at = Step(act, at, segment);
        } else if (cut != std::string_view::npos && path[cut] == '/') {
            return nullptr;  // "//" names nothing
        }
        first = false;
        if (cut == std::string_view::npos) break;
        if (path[cut] != '.') slashed = path[cut] == '/' || act.version < 5;
        path.remove_prefix(cut + 1);
    }
    return at;
}

namespace {

// "a.b" (dots only, starting with a plain variable) leads somewhere in the first scope where
// it names an object, and for reading, one that has the property: `_global.a.b.c` is read
// through "a.b.c" when this timeline's `a.b` has no `c`. Nothing when the path is of another
// kind.
std::optional<Object*> DottedInScopes(Activation& act, std::string_view targetPath,
                                      std::string_view name, bool reading) {
    if (targetPath.find_first_of("/:") != std::string_view::npos) return std::nullopt;
    const std::size_t dot = targetPath.find('.');
    const std::string_view first = targetPath.substr(0, dot);
    Value intrinsic;
    if (first.empty() || first == ".." || EqualsName(act, first, "_parent") ||
        Intrinsic(act, first, intrinsic))
        return std::nullopt;
    for (Scope* s = act.scope.get(); s; s = s->parent.get()) {
        if (s->kind == Scope::Kind::Global && act.version < 5) break;
        if (!act.rt.Has(s->object, first)) continue;
        Object* at = act.rt.Get(s->object, first).AsObject();
        std::string_view rest = dot == std::string_view::npos ? "" : targetPath.substr(dot + 1);
        while (at && !rest.empty()) {
            const std::size_t cut = rest.find('.');
            at = Step(act, at, rest.substr(0, cut));
            rest = cut == std::string_view::npos ? "" : rest.substr(cut + 1);
        }
        if (at && (!reading || act.rt.Has(at, name))) return at;
    }
    return nullptr;
}

}  // namespace

Value GetVariable(Activation& act, std::string_view path) {
    std::string_view targetPath, name;
    if (!SplitPath(act, path, targetPath, name)) return LookupName(act, path);
    if (const auto found = DottedInScopes(act, targetPath, name, true))
        return *found ? act.rt.Get(*found, name) : Value();
    // A slash path without a colon names a clip, not a variable.
    if (path.find(':') == std::string_view::npos && path.find('/') != std::string_view::npos &&
        path.find('.') == std::string_view::npos)
        return ResolveTarget(act, path) ? Value(ResolveTarget(act, path)) : Value();
    // SWF 4 reads a variable through a colon only after a path to it.
    if (targetPath.empty() && act.version < 5) return {};
    Object* target = ResolveTarget(act, targetPath);
    if (!target) return {};
    // "path:" names the clip; "path." names nothing.
    if (name.empty()) return path.back() == '.' ? Value() : Value(target);
    return act.rt.Get(target, name);
}

void SetVariable(Activation& act, std::string_view path, Value value) {
    std::string_view targetPath, name;
    if (SplitPath(act, path, targetPath, name)) {
        const auto found = DottedInScopes(act, targetPath, name, false);
        if (Object* target = found ? *found : ResolveTarget(act, targetPath))
            act.rt.Set(target, name, value);
        return;
    }
    if (EqualsName(act, path, "this")) {
        act.thisValue = std::move(value);
        return;
    }
    for (Scope* s = act.scope.get(); s; s = s->parent.get()) {
        Object* o = ScopeObject(act, *s);
        if (s->kind == Scope::Kind::Target || s->kind == Scope::Kind::Global ||
            act.rt.Has(o, path)) {
            act.rt.Set(o, path, std::move(value));
            return;
        }
    }
}

namespace {

// The scope `var` declares in: the innermost one that is no `with` object.
Scope* DeclaringScope(Activation& act) {
    for (Scope* s = act.scope.get(); s; s = s->parent.get())
        if (s->kind != Scope::Kind::With) return s;
    return nullptr;
}

// Outside functions, `var` of a path declares where the path leads ("var /:a" on the root);
// in a function, the locals take it as a name as it stands, even under tellTarget. The object
// and the name within it.
Object* DeclarationPlace(Activation& act, Scope& scope, std::string_view path,
                         std::string_view& name) {
    std::string_view targetPath;
    name = path;
    if (!SplitPath(act, path, targetPath, name)) return ScopeObject(act, scope);
    name = path;
    for (Scope* s = &scope; s; s = s->parent.get())
        if (s->kind == Scope::Kind::Local) return s->object;
    SplitPath(act, path, targetPath, name);
    const auto found = DottedInScopes(act, targetPath, name, false);
    return found ? *found : ResolveTarget(act, targetPath);
}

}  // namespace

void DefineLocal(Activation& act, std::string_view path, Value value) {
    Scope* s = DeclaringScope(act);
    if (!s) return;
    std::string_view name;
    if (Object* place = DeclarationPlace(act, *s, path, name))
        act.rt.Set(place, name, std::move(value));
}

void DeclareLocal(Activation& act, std::string_view path) {
    Scope* s = DeclaringScope(act);
    if (!s) return;
    std::string_view name;
    Object* place = DeclarationPlace(act, *s, path, name);
    if (place && !place->FindOwn(name)) act.rt.Set(place, name, Value());
}

bool DeleteVariable(Activation& act, std::string_view name) {
    std::string_view targetPath, member;
    if (SplitPath(act, name, targetPath, member)) {
        Object* target = ResolveTarget(act, targetPath);
        if (!target) {
            // The player's log says so when the path leads to a primitive.
            const Value v = GetVariable(act, targetPath);
            if (!v.IsNullish() && !v.IsObject() && act.rt.trace)
                act.rt.trace(
                    "Parameters of primitive types are no longer coerced into the required "
                    "type - Object.");
        }
        return target && target->DeleteOwn(member);
    }
    for (Scope* s = act.scope.get(); s; s = s->parent.get()) {
        if (s->object->FindOwn(name)) return s->object->DeleteOwn(name);
    }
    return false;
}

ClipObject* TargetClip(Activation& act, const Value& target) {
    Object* o = target.IsObject() ? target.object : ResolveTarget(act, act.rt.ToString(target));
    return o && o->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

ClipObject* PropertyTargetClip(Activation& act, const Value& target) {
    Object* o =
        target.IsObject() ? target.object : ResolveTarget(act, act.rt.ToString(target), false);
    return o && o->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

ClipObject* TargetClipOrField(Activation& act, const Value& target) {
    Object* o = target.IsObject() ? target.object : ResolveTarget(act, act.rt.ToString(target));
    if (!o || (o->Kind() != ObjectKind::Clip && o->Kind() != ObjectKind::TextField)) return nullptr;
    return static_cast<ClipObject*>(o);
}

}  // namespace swf::avm1
