// Error: name, message and toString.
#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

// Error.prototype supplies "Error" as both name and message. The constructor stores only a
// message, so an instance with none reads the prototype's.
void RegisterError(Runtime& machine) {
    Object* proto = machine.errorProto;
    proto->Define("name", Value("Error"), flag::DontEnum);
    proto->Define("message", Value("Error"), flag::DontEnum);
    // The result is the message alone, converted by the runtime; name plays no part.
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(rt.ToString(rt.Get(self, "message")));
    });
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args& args) -> Value {
            // Only a defined first argument is stored, so new Error() and new Error(undefined)
            // leave message inherited.
            if (self && !args.empty() && !args[0].IsUndefined()) rt.Set(self, "message", args[0]);
            return {};
        },
        proto);
    machine.global->Define("Error", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
