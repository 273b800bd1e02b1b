// Functions defined by scripts, calls, and the actions that work on them (arguments off the
// stack, method calls, super, enumeration, targets).
#pragma once

#include "swf/avm1/Interpreter.h"

namespace swf::avm1 {

class PayloadReader;

// Pops an argument count and then that many arguments (the first on top).
Args PopArgs(Activation& act);
// obj.name(args); a missing or empty name calls obj itself.
Value CallMethodValue(Activation& act, const Value& object, const Value& name, Args& args);
// Pushes null, then the enumerable names of the object and its prototypes.
void PushKeys(Activation& act, Object* object);
// tellTarget: timeline actions and variables go to `clip`; null with `named` false goes back
// to where the code started.
void SetTarget(Activation& act, ClipObject* clip, bool named);
// Runs the actions of a frame given by number or "target:label".
void CallFrame(Activation& act, const Value& frame);

}  // namespace swf::avm1
