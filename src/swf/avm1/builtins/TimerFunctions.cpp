// setInterval, setTimeout, clearInterval and clearTimeout, on the movie's own clock.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"

namespace swf::avm1 {

namespace {

// Takes two call forms: a function followed by ms and its arguments, or an object, a method and
// ms. For example, setInterval(obj, "tick", 100, 7) gives object=obj, function="tick", next=2,
// ms=100 and rest={7}.
Value AddTimer(Runtime& rt, Args& args, bool once) {
    if (!rt.host || args.empty()) return {};
    Object* object = nullptr;
    Value function = args[0];
    std::size_t next = 1;
    if (!(function.IsObject() && function.object->IsFunction())) {
        // (object, "method", ms, ...)
        object = function.AsObject();
        if (!object || args.size() < 3) return {};
        function = args[1];
        next = 2;
    }
    // A call with no delay, such as setTimeout(f) alone, gives next=1 and size 1, so no timer is
    // made.
    if (next >= args.size()) return {};
    const double ms = rt.ToNumber(args[next]);
    Args rest(args.begin() + static_cast<std::ptrdiff_t>(next + 1), args.end());
    const int id = rt.host->AddTimer(object, function, ms, std::move(rest), once);
    // The host returns id 0 when it made no timer, so the script gets undefined rather than 0.
    return id ? Value(static_cast<double>(id)) : Value();
}

}  // namespace

void RegisterTimers(Runtime& machine) {
    machine.Method(machine.global, "setInterval", [](Runtime& rt, Object*, Args& args) -> Value {
        return AddTimer(rt, args, false);
    });
    machine.Method(machine.global, "setTimeout", [](Runtime& rt, Object*, Args& args) -> Value {
        return AddTimer(rt, args, true);
    });
    auto clear = [](Runtime& rt, Object*, Args& args) -> Value {
        // The id passes through ToInt32, and an id the host does not know is left to the host.
        if (rt.host && !args.empty()) rt.host->ClearTimer(rt.ToInt32(args[0]));
        return {};
    };
    // One function under both names, as in the player.
    FunctionObject* clearFunction = machine.Method(machine.global, "clearInterval", clear);
    machine.global->Define("clearTimeout", Value(clearFunction), flag::DontEnum | flag::DontDelete);
}

}  // namespace swf::avm1
