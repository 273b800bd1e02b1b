// Objects, arrays and their members: creating them, reading and writing members, calling
// functions and methods, enumerating, and class links.
#include "swf/avm1/ActionRunner.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Functions.h"

namespace swf::avm1::actions {

// Each case pops its operands, topmost first, and pushes at most one result. Any other code
// returns nullopt, leaving it to another family.
std::optional<Flow> Runner::ObjectAction(std::uint8_t code) {
    auto num = [&](const Value& v) { return rt.ToNumber(v); };
    auto str = [&](const Value& v) { return rt.ToString(v); };
    switch (code) {
        case 0x4E: {  // GetMember
            // The variable read (0x1C) records the stack height and resets a counter. A GetMember
            // whose counter and stack height match those records, with exactly one value (the
            // name) pushed above that read's result, can name the variable in its warning, as in
            // "'a' has no property 'b'".
            const bool readJustBefore =
                act.actionsSinceRead == 2 && act.stack.size() == act.readDepth + 1;
            const Value name = act.Pop();
            const Value object = FollowClip(rt, act.Pop());
            if (readJustBefore && object.type == Type::Null)
                rt.PlayerWarning("'" + act.readVariable + "' has no property '" + str(name) + "'");
            act.Push(rt.GetMember(object, str(name)));
            break;
        }
        case 0x4F: {  // SetMember
            Value value = act.Pop();
            const std::string name = str(act.Pop());
            const Value object = FollowClip(rt, act.Pop());
            // Setting a member on a non-object does nothing, but the value, name and object are
            // all still popped.
            if (object.IsObject()) rt.Set(object.object, name, std::move(value));
            break;
        }
        case 0x52: {  // CallMethod
            const Value name = act.Pop();
            const Value object = FollowClip(rt, act.Pop());
            Args args = PopArgs(act);
            act.Push(CallMethodValue(act, object, name, args));
            // With an undefined object, the call's result is still pushed but AfterCall is
            // skipped, so the code carries on.
            return object.IsUndefined() ? Flow::Continue : AfterCall();
        }
        case 0x53: {  // NewMethod
            const Value name = act.Pop();
            const Value object = act.Pop();
            Args args = PopArgs(act);
            // An undefined or empty name makes the popped object itself the constructor; any other
            // name picks the object's member of that name.
            const Value constructor = name.IsUndefined() || (name.IsString() && name.string.empty())
                                          ? object
                                          : rt.GetMember(object, str(name));
            act.Push(rt.Construct(constructor, args));
            return object.IsUndefined() ? Flow::Continue : AfterCall();
        }
        case 0x3D: {  // CallFunction
            const std::string name = str(act.Pop());
            Args args = PopArgs(act);
            Object* self = nullptr;
            const Value f = LookupFunction(act, name, self);
            // Some compilers write fscommand(...) as a call by name; with no such function
            // defined, the player takes it as the command it names.
            if (name == "fscommand" && !(f.IsObject() && f.object->IsFunction()))
                NoteQuit("FSCommand:" + (args.empty() ? std::string() : str(args[0])));
            // self is set only when the lookup found the function on an object; otherwise the call
            // gets undefined as its this.
            act.Push(rt.Call(f, self ? Value(self) : Value(), args));
            return AfterCall();
        }
        case 0x40: {  // NewObject
            const std::string name = str(act.Pop());
            Args args = PopArgs(act);
            const Value constructor = GetVariable(act, name);
            // SWF 4 code has no constructors to reach; the player says so among the traces.
            if (act.version < 5 && (!constructor.IsObject() || !constructor.object->IsFunction()))
                rt.PlayerWarning(name + " is not a function");
            act.Push(rt.Construct(constructor, args));
            return AfterCall();
        }
        case 0x42: {  // InitArray
            Args items = PopArgs(act);
            act.Push(Value(rt.NewArray(items)));
            break;
        }
        case 0x43: {  // InitObject
            double count = num(act.Pop());
            Object* o = rt.NewObject();
            std::vector<std::pair<std::string, Value>> pairs;
            // count drops by one per pair, and the loop also stops on an empty stack, so an
            // oversized count builds a smaller object rather than popping past the bottom. A count
            // of 1.5 takes two pairs.
            for (; count > 0 && !act.stack.empty(); --count) {
                Value value = act.Pop();
                pairs.emplace_back(str(act.Pop()), std::move(value));
            }
            // Set in the order they come off the stack: the last pair first.
            for (auto& [name, value] : pairs) rt.Set(o, name, value);
            act.Push(Value(o));
            break;
        }
        case 0x3A: {  // Delete
            const std::string name = str(act.Pop());
            Object* o = act.Pop().AsObject();
            // This pushes whatever DeleteOwn reports for an own member, or false when the popped
            // value is not an object.
            act.Push(Value(o ? o->DeleteOwn(name) : false));
            break;
        }
        case 0x45: {  // TargetPath
            const Value v = act.Pop();
            // Text fields are display objects with paths too.
            if (v.IsObject() &&
                (v.object->Kind() == ObjectKind::Clip || v.object->Kind() == ObjectKind::TextField))
                act.Push(Value(static_cast<ClipObject*>(v.object)->TargetPath(true)));
            else
                act.Push(Value());
            break;
        }
        case 0x46: {  // Enumerate
            // This form finds the object through a variable name, while 0x55 takes the object
            // straight off the stack; both push its keys through PushKeys.
            const std::string name = str(act.Pop());
            PushKeys(act, GetVariable(act, name).AsObject());
            break;
        }
        case 0x55:
            PushKeys(act, act.Pop().AsObject());
            break;
        case 0x54: {  // InstanceOf
            const Value constructor = act.Pop();
            const Value object = act.Pop();
            // The constructor is on top and is popped first; non-objects reach InstanceOf as
            // whatever AsObject gives for them.
            act.Push(Value(rt.InstanceOf(object.AsObject(), constructor.AsObject())));
            break;
        }
        case 0x69: {  // Extends
            // The subclass gets a new prototype object chained to the superclass's prototype, with
            // a hidden __constructor__ link, and this replaces its old prototype object. If either
            // operand is not an object nothing is built, though both are still popped.
            Object* superclass = act.Pop().AsObject();
            Object* subclass = act.Pop().AsObject();
            if (!superclass || !subclass) break;
            Object* proto = rt.NewObject();
            proto->proto = rt.Get(superclass, "prototype").AsObject();
            proto->Define("__constructor__", Value(superclass), flag::DontEnum);
            rt.Set(subclass, "prototype", Value(proto));
            break;
        }
        default:
            return std::nullopt;
    }
    return Flow::Continue;
}

}  // namespace swf::avm1::actions
