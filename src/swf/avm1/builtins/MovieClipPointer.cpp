// What MovieClip.prototype does with the pointer: hitTest against another clip's bounds, or a
// point against a clip's bounds or the shapes it draws; startDrag and stopDrag.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

// The clip a target path names from `from`: "/" and "_root" lead to the root, ".." and
// "_parent" up, other names to children; dots and slashes both separate. Null when the path
// is empty or leads nowhere.
ClipObject* ClipAtPath(Runtime& rt, ClipObject* from, std::string_view path) {
    if (path.empty()) return nullptr;
    ClipObject* at = from;
    if (path[0] == '/') at = AsClip(rt.root);
    const auto step = [&](std::string_view name) {
        const std::string lower = ToLowerAscii(name);
        if (name == ".." || lower == "_parent")
            at = at->parent;
        else if (lower == "_root" || lower == "_level0")
            at = AsClip(rt.root);
        else if (!name.empty())
            at = AsClip(rt.Get(at, name).AsObject());
    };
    std::size_t begin = 0;
    while (at && begin <= path.size()) {
        // ".." is a name of its own; any other dot or slash separates names.
        std::size_t cut =
            path.compare(begin, 2, "..") == 0 ? begin + 2 : path.find_first_of("/.", begin);
        if (cut == std::string_view::npos) cut = path.size();
        step(path.substr(begin, cut - begin));
        begin = cut + 1;
    }
    return at;
}

Value HitTest(Runtime& rt, Object* self, Args& args) {
    ClipObject* clip = AsClip(self);
    if (!clip || !rt.host) return {};
    std::optional<bool> hit;
    if (args.size() >= 2) {
        const bool shape = args.size() > 2 && rt.ToBoolean(args[2]);
        hit = rt.host->HitTest(*clip, rt.ToNumber(args[0]), rt.ToNumber(args[1]), shape);
    } else if (!args.empty()) {
        ClipObject* other = AsClip(args[0].AsObject());
        if (!other && args[0].IsString()) other = ClipAtPath(rt, clip, args[0].string);
        if (!other) return Value(false);
        hit = rt.host->HitTest(*clip, *other);
    } else {
        return Value(false);
    }
    return hit ? Value(*hit) : Value();
}

}  // namespace

void RegisterMovieClipPointer(Runtime& machine) {
    machine.Method(machine.movieClipProto, "hitTest", HitTest);
    machine.Method(machine.movieClipProto, "startDrag",
                   [](Runtime& rt, Object* self, Args&) -> Value {
                       if (ClipObject* clip = AsClip(self); clip && rt.host)
                           rt.host->StartDrag(*clip);
                       return {};
                   });
    // Nothing moves a dragged clip, so there is nothing to stop.
    machine.Method(machine.movieClipProto, "stopDrag",
                   [](Runtime&, Object*, Args&) -> Value { return {}; });
}

}  // namespace swf::avm1
