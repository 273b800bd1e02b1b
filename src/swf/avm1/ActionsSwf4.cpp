// SWF 4's actions: arithmetic and comparisons on numbers, strings counted in bytes or characters,
// properties by index, sprite copies, trace, drag and the clock.
#include <cmath>
#include <cstring>

#include "swf/avm1/ActionRunner.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Functions.h"
#include "swf/avm1/ScriptSounds.h"

namespace swf::avm1::actions {

// Binary operators pop the right operand first. Except where noted, the left operand is converted
// to a number or string before the right one.
std::optional<Flow> Runner::Swf4Action(std::uint8_t code) {
    auto num = [&](const Value& v) { return rt.ToNumber(v); };
    auto str = [&](const Value& v) { return rt.ToString(v); };
    switch (code) {
        case 0x08:  // ToggleQuality
            // Accepted and ignored; the stack is untouched.
            break;
        case 0x09:  // StopSounds
            // Without sound support this does nothing.
            if (rt.sounds) rt.sounds->StopAll(rt);
            break;
        case 0x0A: {  // Add (numbers)
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            act.Push(Value(a + b));
            break;
        }
        case 0x0B: {
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            act.Push(Value(a - b));
            break;
        }
        case 0x0C: {
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            act.Push(Value(a * b));
            break;
        }
        case 0x0D: {
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            // The string "#ERROR#" appears only for a zero divisor below version 5. From version 5
            // on the result is plain floating point, so 1/0 gives Infinity and 0/0 gives NaN.
            if (b == 0 && act.version < 5)
                act.Push(Value("#ERROR#"));
            else
                act.Push(Value(a / b));
            break;
        }
        case 0x0E: {  // Equals (numbers): the right operand converts first
            const double b = num(act.Pop()), a = num(act.Pop());
            // Below version 5 BoolResult gives 1 or 0; from version 5 on it gives a boolean.
            act.Push(BoolResult(a == b));
            break;
        }
        case 0x0F: {  // Less (numbers)
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            act.Push(BoolResult(a < b));
            break;
        }
        case 0x10: {  // And
            // Both operands are popped and converted, right first, before they are combined, so
            // there is no short-circuit.
            const bool b = rt.ToBoolean(act.Pop()), a = rt.ToBoolean(act.Pop());
            act.Push(BoolResult(a && b));
            break;
        }
        case 0x11: {
            const bool b = rt.ToBoolean(act.Pop()), a = rt.ToBoolean(act.Pop());
            act.Push(BoolResult(a || b));
            break;
        }
        case 0x12:
            act.Push(BoolResult(!rt.ToBoolean(act.Pop())));
            break;
        case 0x13: {  // StringEquals
            const std::string b = str(act.Pop()), a = str(act.Pop());
            act.Push(BoolResult(a == b));
            break;
        }
        case 0x14:  // StringLength
        case 0x31:
            // Both length forms count UTF-16 code units, so a character outside the 16-bit range
            // counts as 2.
            act.Push(Value(static_cast<double>(Utf16Length(str(act.Pop())))));
            break;
        case 0x15:    // StringExtract
        case 0x35: {  // MBStringExtract
            // The index is 1-based. For example, "hello" with index 2 and count 3 gives from 1, n
            // 3, and "ell". An index of 0 or below clamps to the start. A negative count, or one
            // running past the end, takes the rest, so index 4 with count 10 gives "lo". A count
            // of 0, or an index past the end, gives "".
            const double count = rt.ToInt32(act.Pop()), index = rt.ToInt32(act.Pop());
            const std::u16string s = ToUtf16(str(act.Pop()));
            double from = index - 1;
            if (from < 0) from = 0;
            double n = count;
            if (n < 0 || from + n > static_cast<double>(s.size()))
                n = static_cast<double>(s.size()) - from;
            if (from >= static_cast<double>(s.size()) || n <= 0)
                act.Push(Value(""));
            else
                act.Push(Value(
                    ToUtf8(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n)))));
            break;
        }
        case 0x17:
            // Pops and discards one value.
            act.Pop();
            break;
        case 0x18: {  // ToInteger
            const double d = num(act.Pop());
            // NaN becomes 0; everything else truncates toward zero, so -2.7 gives -2 and
            // infinities stay infinite.
            act.Push(Value(std::isnan(d) ? 0.0 : std::trunc(d)));
            break;
        }
        case 0x1C: {
            const Value name = act.Pop();
            Value v = GetVariable(act, str(name));
            // SWF 4 has no clip values: a name that finds a clip reads as undefined.
            if (act.version < 5 && v.IsObject() && v.object->Kind() == ObjectKind::Clip) v = {};
            act.Push(std::move(v));
            // These records are made after the push, so readDepth counts the value just read. They
            // let an immediately following GetMember name this variable in its null warning.
            act.readVariable = str(name);
            act.readDepth = act.stack.size();
            act.actionsSinceRead = 0;
            break;
        }
        case 0x1D: {
            // The value is on top, above the name.
            Value value = act.Pop();
            const std::string name = str(act.Pop());
            SetVariable(act, name, std::move(value));
            break;
        }
        case 0x20: {  // SetTarget2
            bool named = true;
            const Value target = act.Pop();
            ClipObject* clip = SetTargetValue(act, target, named);
            SetTarget(act, clip, named);
            // No target at all (not a wrong one): timeline actions do nothing.
            if (target.IsNullish()) act.invalidTarget = false;
            break;
        }
        case 0x21: {  // StringAdd
            const std::string b = str(act.Pop()), a = str(act.Pop());
            act.Push(Value(a + b));
            break;
        }
        case 0x22: {  // GetProperty
            // An index outside [0, ClipProperty::Count), a missing clip or no host pushes
            // undefined. A fractional index truncates, so 2.9 reads property 2.
            const int index = static_cast<int>(num(act.Pop()));
            ClipObject* clip = PropertyTargetClip(act, act.Pop());
            if (clip && rt.host && index >= 0 && index < static_cast<int>(ClipProperty::Count))
                act.Push(rt.host->GetProperty(*clip, static_cast<ClipProperty>(index)));
            else
                act.Push(Value());
            break;
        }
        case 0x23: {  // SetProperty
            const Value value = act.Pop();
            const int index = static_cast<int>(num(act.Pop()));
            ClipObject* clip = PropertyTargetClip(act, act.Pop());
            // SetProperty ignores the same cases that make GetProperty push undefined, after
            // popping all three operands.
            if (clip && rt.host && index >= 0 && index < static_cast<int>(ClipProperty::Count))
                rt.host->SetProperty(*clip, static_cast<ClipProperty>(index), value);
            break;
        }
        case 0x24: {  // CloneSprite
            // The operands are popped as depth, then name, then source. The depth is range-checked
            // before kDepthOffset is subtracted, and a fractional depth truncates in the int cast.
            const double depth = num(act.Pop());
            const std::string name = str(act.Pop());
            ClipObject* source = TargetClipOrField(act, act.Pop());
            // The depth is the file's, 16384 above the one scripts count.
            if (source && rt.host && depth >= 0 && depth <= kHighestDepth + kDepthOffset)
                rt.host->Duplicate(*source, name, static_cast<int>(depth) - kDepthOffset);
            break;
        }
        case 0x25: {  // RemoveSprite
            ClipObject* clip = TargetClip(act, act.Pop());
            if (clip && rt.host) rt.host->Remove(*clip);
            break;
        }
        case 0x26: {  // Trace
            const Value v = act.Pop();
            std::string text;
            try {
                // undefined prints as "undefined" explicitly rather than through ToString. Without
                // a trace sink, the text is built and dropped.
                text = v.IsUndefined() ? "undefined" : str(v);
            } catch (const ScriptThrow&) {
                // A conversion that throws still prints the object's plain form first.
                if (rt.trace) rt.trace("[type Object]");
                throw;
            }
            if (rt.trace) rt.trace(text);
            break;
        }
        case 0x27: {  // StartDrag: no pointer ever moves, but the timeline lets go of the clip
            // The target is popped first, then one value that is ignored, then a flag. Only when
            // that flag is true are four more values popped and discarded.
            if (ClipObject* clip = TargetClip(act, act.Pop()); clip && rt.host)
                rt.host->StartDrag(*clip);
            act.Pop();
            if (rt.ToBoolean(act.Pop()))
                for (int i = 0; i < 4; ++i) act.Pop();
            break;
        }
        case 0x28:  // EndDrag
            break;
        case 0x29: {  // StringLess
            const std::string b = str(act.Pop()), a = str(act.Pop());
            // Strings compare by UTF-16 code units in order, so "B" is less than "a" and "ab" is
            // less than "b".
            act.Push(BoolResult(ToUtf16(a) < ToUtf16(b)));
            break;
        }
        case 0x2A:  // Throw
            // Runner::Try catches this when it is inside a try block.
            throw ScriptThrow{act.Pop()};
        case 0x2B: {  // CastOp
            const Value object = act.Pop();
            const Value constructor = act.Pop();
            Object* o = object.AsObject();
            // The object is on top and is popped before the constructor. It is pushed back only
            // when it is an instance; in every other case, non-objects included, null is pushed.
            act.Push(o && rt.InstanceOf(o, constructor.AsObject()) ? Value(o) : Value::Null());
            break;
        }
        case 0x2C: {  // ImplementsOp
            Object* constructor = act.Pop().AsObject();
            double count = num(act.Pop());
            std::vector<Object*> interfaces;
            // Interfaces whose prototype is not an object are left out. The new list replaces any
            // earlier one, and nothing is stored when the constructor has no object prototype.
            for (; count > 0 && !act.stack.empty(); --count)
                if (Object* i = rt.Get(act.Pop().AsObject(), "prototype").AsObject())
                    interfaces.push_back(i);
            if (Object* proto = rt.Get(constructor, "prototype").AsObject())
                proto->interfaces = std::move(interfaces);
            break;
        }
        case 0x30: {  // RandomNumber
            const double max = num(act.Pop());
            // Random's result is scaled by floor(max), so 5.7 scales by 5. A max of 0 or below, or
            // NaN, pushes 0.
            act.Push(Value(max > 0 ? std::floor(rt.Random() * std::floor(max)) : 0.0));
            break;
        }
        case 0x32:    // CharToAscii
        case 0x36: {  // MBCharToAscii
            // The first character; one outside the 16-bit range reads as U+FFFD.
            const std::u16string s = ToUtf16(str(act.Pop()));
            // A pair is only a high surrogate followed by another unit. A lone high surrogate at
            // the end is returned as its own code unit. An empty string gives NaN from version 7
            // on and 0 before.
            const bool pair = s.size() > 1 && s[0] >= 0xD800 && s[0] < 0xDC00;
            act.Push(s.empty() ? Value(act.version >= 7 ? NAN : 0.0)
                               : Value(pair ? 0xFFFD : static_cast<double>(s[0])));
            break;
        }
        case 0x33:    // AsciiToChar
        case 0x37: {  // MBAsciiToChar
            // Only the low 16 bits count, so 65 and 65601 both give "A". Code 0 gives an empty
            // string rather than a NUL character.
            const auto c = static_cast<char16_t>(rt.ToInt32(act.Pop()) & 0xFFFF);
            act.Push(Value(c == 0 ? std::string() : ToUtf8(std::u16string(1, c))));
            break;
        }
        case 0x34:
            // The clock is floored to whole milliseconds.
            act.Push(Value(std::floor(rt.clockMs)));
            break;
        default:
            return std::nullopt;
    }
    return Flow::Continue;
}

}  // namespace swf::avm1::actions
