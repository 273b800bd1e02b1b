// PrintJob: nothing is ever printed during a conversion. Movies before SWF 7, which have no
// print job methods, find the page and paper sizes and the orientation on the prototype: they
// read as 0, as before a print job starts, and scripts cannot change them; that prototype
// stands alone, without Object's methods, so a print job prints as "[type Object]". From SWF 7
// the prototype is an ordinary object holding the methods alone.
#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

void RegisterPrintJob(Runtime& machine) {
    Object* proto = machine.NewObject();
    if (machine.Version() < 7) {
        proto->proto = nullptr;
        // Made in reverse of the order a for-in loop lists them.
        for (const char* name :
             {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"}) {
            Property& p = proto->Define(name, Value(), 0);
            p.getter =
                machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return Value(0); });
        }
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
