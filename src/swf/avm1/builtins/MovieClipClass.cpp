// MovieClip.prototype: playhead control, depth, duplication and removal.
#include <algorithm>
#include <cmath>

#include "swf/DisplayTree.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Interpreter.h"

namespace swf::avm1 {

namespace {

// Shared by gotoAndPlay and gotoAndStop. FrameOfClipFromValue resolves the first argument into a
// target clip and frame, and that clip may differ from self. When it resolves to nothing, or there
// is no host or no argument, nothing happens.
void Goto(Runtime& rt, Object* self, Args& args, bool play) {
    ClipObject* clip = AsClip(self);
    if (!clip || !rt.host || args.empty()) return;
    if (const auto target = FrameOfClipFromValue(rt, *clip, args[0]))
        rt.host->GotoFrame(*target->clip, target->frame, play);
}

// The clip a slash or dot path names from `from` ("../a", "/a/b", "_root.a"), or null.
ClipObject* ClipAtPath(Runtime& rt, ClipObject& from, std::string_view path) {
    ClipObject* at = &from;
    // A leading slash starts the walk at the root clip instead of at `from`, so "/a/b" is looked
    // up under the root.
    if (!path.empty() && path[0] == '/') {
        at = static_cast<ClipObject*>(rt.root);
        path.remove_prefix(1);
    }
    while (at && !path.empty()) {
        const std::size_t cut = path.find_first_of("/.");
        std::string_view segment = path.substr(0, cut);
        std::size_t next = cut == std::string_view::npos ? path.size() : cut + 1;
        // A ".." segment is consumed together with its separator: for "../a" the walk skips three
        // characters and lands on "a". A bare ".." at the end skips just two.
        if (path.substr(0, 2) == "..") {
            segment = "..";
            next = std::min(path.size(), std::size_t{3});
        }
        // Empty segments, as in "a//b", leave the position unchanged. A name whose value is not a
        // clip makes `at` null, which ends the loop and the result is null.
        if (segment == "..")
            at = at->parent;
        else if (!segment.empty())
            at = AsClip(rt.Get(at, std::string(segment)).AsObject());
        path.remove_prefix(next);
    }
    return at;
}

// A clip a script made of a registered class runs its constructor once its initial
// properties are set.
// A clip a script made runs its class's constructor, then hears of its making at once
// through its onConstruct method, when it has one.
void Construct(Runtime& rt, ClipObject& clip) {
    Args none;
    // Only a constructor stored on the clip itself runs; one reachable only through the prototype
    // chain is not found by FindOwn.
    if (const Property* constructor = clip.FindOwn("__constructor__"))
        rt.Call(constructor->value, Value(static_cast<Object*>(&clip)), none);
    // onConstruct is read through the normal property lookup and runs only when it is a function.
    // Any other value is ignored.
    const Value handler = rt.Get(&clip, "onConstruct");
    if (handler.IsObject() && handler.object->IsFunction())
        rt.Call(handler, Value(static_cast<Object*>(&clip)), none);
}

}  // namespace

void RegisterMovieClip(Runtime& machine) {
    Object* proto = machine.movieClipProto;
    machine.Method(proto, "play", [](Runtime& rt, Object* self, Args&) -> Value {
        if (ClipObject* c = AsClip(self); c && rt.host) rt.host->SetPlaying(*c, true);
        return {};
    });
    machine.Method(proto, "stop", [](Runtime& rt, Object* self, Args&) -> Value {
        if (ClipObject* c = AsClip(self); c && rt.host) rt.host->SetPlaying(*c, false);
        return {};
    });
    machine.Method(proto, "gotoAndPlay", [](Runtime& rt, Object* self, Args& args) -> Value {
        Goto(rt, self, args, true);
        return {};
    });
    machine.Method(proto, "gotoAndStop", [](Runtime& rt, Object* self, Args& args) -> Value {
        Goto(rt, self, args, false);
        return {};
    });
    machine.Method(proto, "nextFrame", [](Runtime& rt, Object* self, Args&) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host) return {};
        // Frames are counted from zero here. On the last frame f + 1 equals the total, so the clip
        // stops where it is instead of moving.
        const std::uint32_t f = rt.host->CurrentFrame(*c);
        if (f + 1 < rt.host->TotalFrames(*c))
            rt.host->GotoFrame(*c, f + 1, false);
        else
            rt.host->SetPlaying(*c, false);
        return {};
    });
    machine.Method(proto, "prevFrame", [](Runtime& rt, Object* self, Args&) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host) return {};
        const std::uint32_t f = rt.host->CurrentFrame(*c);
        // On the first frame there is nothing earlier, so prevFrame only stops the playhead.
        if (f > 0)
            rt.host->GotoFrame(*c, f - 1, false);
        else
            rt.host->SetPlaying(*c, false);
        return {};
    });
    machine.Method(proto, "getDepth", [](Runtime&, Object* self, Args&) -> Value {
        ClipObject* c = AsClip(self);
        // A clip without a display object gives -16384 when it has no parent and undefined
        // otherwise.
        if (!c || !c->display) return c && !c->parent ? Value(-16384.0) : Value();
        // Stored depths sit 16384 above script depths: a stored depth of 16385 reads as 1.
        return Value(static_cast<double>(c->display->depth) - 16384);
    });
    machine.Method(proto, "removeMovieClip", [](Runtime& rt, Object* self, Args&) -> Value {
        if (ClipObject* c = AsClip(self); c && rt.host) rt.host->Remove(*c);
        return {};
    });
    machine.Method(proto, "duplicateMovieClip", [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host || args.size() < 2) return {};
        const std::string name = rt.ToString(args[0]);
        const double depth = rt.ToNumber(args[1]);
        // An infinite or NaN depth refuses the duplication. Finite depths are cut to a 32-bit
        // integer.
        if (!std::isfinite(depth)) return {};
        ClipObject* copy = rt.host->Duplicate(*c, name, Runtime::ToInt32(depth));
        // A button's copy takes no initial properties: they are a clip's.
        if (copy && !copy->button && args.size() > 2)
            if (Object* init = args[2].AsObject())
                for (const std::string& key : init->OwnKeys(true))
                    rt.Set(copy, key, rt.Get(init, key));
        // Initial properties are copied before Construct, so the constructor and onConstruct
        // already see them.
        if (copy) Construct(rt, *copy);
        return copy ? Value(static_cast<Object*>(copy)) : Value();
    });
    machine.Method(
        proto, "createEmptyMovieClip", [](Runtime& rt, Object* self, Args& args) -> Value {
            ClipObject* c = AsClip(self);
            // createEmptyMovieClip(name, depth) passes an empty symbol to the host.
            // attachMovie(symbol, name, depth, init) below refuses an empty symbol.
            if (!c || !rt.host || args.size() < 2) return {};
            const double depth = rt.ToNumber(args[1]);
            if (!std::isfinite(depth)) return {};
            ClipObject* made =
                rt.host->CreateChild(*c, "", rt.ToString(args[0]), Runtime::ToInt32(depth));
            if (made) Construct(rt, *made);
            return made ? Value(static_cast<Object*>(made)) : Value();
        });
    machine.Method(proto, "attachMovie", [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host || args.size() < 3) return {};
        const double depth = rt.ToNumber(args[2]);
        const std::string symbol = rt.ToString(args[0]);
        if (!std::isfinite(depth) || symbol.empty()) return {};
        ClipObject* made =
            rt.host->CreateChild(*c, symbol, rt.ToString(args[1]), Runtime::ToInt32(depth));
        // Only the init object's enumerable own keys are copied, each through Get and Set on the
        // new clip.
        if (made && args.size() > 3)
            if (Object* init = args[3].AsObject())
                for (const std::string& key : init->OwnKeys(true))
                    rt.Set(made, key, rt.Get(init, key));
        if (made) Construct(rt, *made);
        return made ? Value(static_cast<Object*>(made)) : Value();
    });
    machine.Method(proto, "getNextHighestDepth", [](Runtime& rt, Object* self, Args&) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host) return {};
        return Value(static_cast<double>(rt.host->NextHighestDepth(*c)));
    });
    machine.Method(proto, "getInstanceAtDepth", [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host || args.empty()) return {};
        const double depth = rt.ToNumber(args[0]);
        if (!std::isfinite(depth)) return {};
        ClipObject* found = rt.host->InstanceAtDepth(*c, Runtime::ToInt32(depth));
        return found ? Value(static_cast<Object*>(found)) : Value();
    });
    machine.Method(proto, "swapDepths", [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* c = AsClip(self);
        // An undefined argument does nothing at all, rather than being read as a depth number.
        if (!c || !rt.host || args.empty() || args[0].IsUndefined()) return {};
        // A clip, or a path to one from this clip, names the depth to trade places with.
        ClipObject* other = AsClip(args[0].AsObject());
        if (!other && args[0].IsString()) other = ClipAtPath(rt, *c, rt.ToString(args[0]));
        if (other) {
            // A clip under another parent, or one without a display object, is ignored. A
            // sibling's stored depth is turned back into a script depth by subtracting
            // kDepthOffset before the swap.
            if (other->display && other->parent == c->parent)
                rt.host->SwapDepths(*c, other->display->depth - kDepthOffset);
            return {};
        }
        // Any argument that is neither a clip nor a path to one is taken as a depth number.
        rt.host->SwapDepths(*c, Runtime::ToInt32(rt.ToNumber(args[0])));
        return {};
    });
    // getBounds and getRect (no strokes are told apart: both give the same box).
    auto bounds = [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* c = AsClip(self);
        if (!c || !rt.host) return {};
        ClipObject* space = c;
        // With an argument, the box is given in that clip's coordinate space. An argument that is
        // not a clip gives undefined rather than falling back to self.
        if (!args.empty()) {
            space = AsClip(args[0].AsObject());
            if (!space) return {};
        }
        double box[4];
        // The host fills box in the order xMin, xMax, yMin, yMax. When it reports failure the
        // result is undefined.
        if (!rt.host->Bounds(*c, space, box)) return {};
        Object* o = rt.NewObject();
        rt.Set(o, "xMin", Value(box[0]));
        rt.Set(o, "xMax", Value(box[1]));
        rt.Set(o, "yMin", Value(box[2]));
        rt.Set(o, "yMax", Value(box[3]));
        return Value(o);
    };
    // localToGlobal and globalToLocal move the point object's x and y in place.
    auto mapPoint = [](bool toLocal) {
        // One factory builds both directions. The flag fixed at registration tells MapPoint which
        // way to convert.
        return [toLocal](Runtime& rt, Object* self, Args& args) -> Value {
            ClipObject* c = AsClip(self);
            Object* point = args.empty() ? nullptr : args[0].AsObject();
            if (!c || !rt.host || !point) return {};
            double x = rt.ToNumber(rt.Get(point, "x")), y = rt.ToNumber(rt.Get(point, "y"));
            // If the host cannot map the point, the object keeps its old x and y.
            if (rt.host->MapPoint(*c, x, y, toLocal)) {
                rt.Set(point, "x", Value(x));
                rt.Set(point, "y", Value(y));
            }
            return {};
        };
    };
    machine.Method(proto, "localToGlobal", mapPoint(false));
    machine.Method(proto, "globalToLocal", mapPoint(true));
    machine.Method(proto, "getBounds", bounds);
    machine.Method(proto, "getRect", bounds);
    // The whole file is there from the start: every clip of it reports the file's length.
    auto bytes = [](Runtime& rt, Object* self, Args&) -> Value {
        // A receiver that is not a clip gets undefined.
        return AsClip(self) ? Value(rt.movieBytes) : Value();
    };
    machine.Method(proto, "getSWFVersion", [](Runtime& rt, Object* self, Args&) -> Value {
        return AsClip(self) ? Value(static_cast<double>(rt.Version())) : Value();
    });
    machine.Method(proto, "getBytesLoaded", bytes);
    machine.Method(proto, "getBytesTotal", bytes);
    FunctionObject* ctor =
        machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }, proto);
    machine.global->Define("MovieClip", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
