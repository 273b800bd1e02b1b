// Function.prototype.call and apply.
#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

namespace {

// call and apply without an object run the function on _global.
Value ThisFor(Runtime& rt, const Value& given) {
    return given.IsNullish() ? Value(rt.global) : given;
}

}  // namespace

void RegisterFunction(Runtime& machine) {
    Object* proto = machine.functionProto;
    machine.Method(proto, "call", [](Runtime& rt, Object* self, Args& args) -> Value {
        const Value thisValue = ThisFor(rt, Arg(args, 0));
        Args rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
        return rt.Call(Value(self), thisValue, rest);
    });
    machine.Method(proto, "apply", [](Runtime& rt, Object* self, Args& args) -> Value {
        const Value thisValue = ThisFor(rt, Arg(args, 0));
        Args list;
        if (Object* a = Arg(args, 1).AsObject()) {
            const double length = rt.ToNumber(rt.Get(a, "length"));
            for (std::size_t i = 0; i < length && i < 65536; ++i)
                list.push_back(rt.Get(a, std::to_string(i)));
        }
        return rt.Call(Value(self), thisValue, list);
    });
    // Called, it gives back its argument as it is, or a new plain object.
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object*, Args& args) -> Value {
            return args.empty() ? Value(rt.NewObject()) : args[0];
        },
        proto);
    machine.global->Define("Function", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
