// MovieClipLoader, and MovieClip's loadMovie and loadVariables: loading never reaches a file
// or the network. A loader reports each request as the reference reports a file that is not
// there: onLoadError(target, "URLNotFound") to its listeners once the frame's scripts ran.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

void RegisterMovieClipLoader(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            if (!self) return {};
            // A broadcaster that hears its own events.
            rt.CallMethod(rt.Get(rt.global, "AsBroadcaster"), "initialize", {Value(self)});
            rt.CallMethod(Value(self), "addListener", {Value(self)});
            rt.BindAsItself(self);
            return Value(self);
        },
        proto);
    machine.Method(proto, "loadClip", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self || args.size() < 2) return Value(false);
        RefuseLoad(rt, "MovieClipLoader.loadClip", rt.ToString(args[0]));
        const Value target = args[1];
        AfterScripts(rt, [self, target](Runtime& r) {
            r.CallMethod(Value(self), "broadcastMessage",
                         {Value("onLoadError"), target, Value("URLNotFound")});
        });
        return Value(true);
    });
    machine.Method(proto, "unloadClip",
                   [](Runtime&, Object*, Args& args) -> Value { return Value(!args.empty()); });
    machine.Method(proto, "getProgress", [](Runtime& rt, Object*, Args&) -> Value {
        Object* progress = rt.NewObject();
        progress->SetOwn("bytesLoaded", Value(0));
        progress->SetOwn("bytesTotal", Value(0));
        return Value(progress);
    });
    machine.global->Define("MovieClipLoader", Value(ctor), flag::DontEnum);

    Object* clip = machine.movieClipProto;
    if (!clip->FindOwn("loadMovie"))
        machine.Method(clip, "loadMovie", [](Runtime& rt, Object*, Args& args) -> Value {
            RefuseLoad(rt, "loadMovie", rt.ToString(Arg(args, 0)));
            return {};
        });
    if (!clip->FindOwn("loadVariables"))
        machine.Method(clip, "loadVariables", [](Runtime& rt, Object*, Args& args) -> Value {
            RefuseLoad(rt, "loadVariables", rt.ToString(Arg(args, 0)));
            return {};
        });
}

}  // namespace swf::avm1
