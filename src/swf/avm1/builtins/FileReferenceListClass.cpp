// flash.net.FileReferenceList: a broadcaster for the file dialog's events. A conversion has
// no user to pick files, so no dialog opens: browse answers false and nothing is selected.
#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

void RegisterFileReferenceList(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            if (self)
                rt.CallMethod(rt.Get(rt.global, "AsBroadcaster"), "initialize", {Value(self)});
            return {};
        },
        proto);
    machine.Method(proto, "browse", [](Runtime&, Object*, Args&) -> Value { return Value(false); });

    Object* flash = machine.Get(machine.global, "flash").AsObject();
    if (!flash) {
        flash = machine.NewObject();
        machine.global->Define("flash", Value(flash), flag::DontEnum);
    }
    Object* net = machine.Get(flash, "net").AsObject();
    if (!net) {
        net = machine.NewObject();
        flash->Define("net", Value(net), flag::DontEnum);
    }
    net->Define("FileReferenceList", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
