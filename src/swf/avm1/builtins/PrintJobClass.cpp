// PrintJob: nothing is ever printed during a conversion. The page and paper sizes and the
// orientation read as 0, as before a print job starts, and scripts cannot change them. The
// prototype stands alone, without Object's methods: a print job prints as "[type Object]".
#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

void RegisterPrintJob(Runtime& machine) {
    Object* proto = machine.NewObject();
    proto->proto = nullptr;
    // Made in reverse of the order a for-in loop lists them.
    for (const char* name :
         {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"}) {
        Property& p = proto->Define(name, Value(), 0);
        p.getter = machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return Value(0); });
    }
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            rt.BindAsItself(self);
            return self ? Value(self) : Value();
        },
        proto);
    machine.global->Define("PrintJob", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
