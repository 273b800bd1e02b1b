// SWF 5's stack, register and variable actions and its operators on values of any type.
#include <cmath>
#include <cstring>

#include "swf/avm1/ActionRunner.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Functions.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1::actions {

// Runs the SWF 5 actions that move values between the payload, the stack, registers, variables and
// the constant pool, and the operators on values. Push decodes a record of typed entries, and
// ValueAction dispatches by action code, returning nothing for codes it does not handle. Every
// conversion goes through the runtime (ToNumber, ToString, ToInt32, ToPrimitive). Push types 8 and
// 9 read the pool the ConstantPool action last set, so that action must run before pushes that
// index it.
void Runner::Push(Payload& p) {
    // One push record may hold many entries; decoding runs until the payload is used up.
    while (p.Left() > 0) {
        const std::uint8_t type = p.U8();
        switch (type) {
            case 0:
                act.Push(Value(p.String()));
                break;
            case 1: {
                // A 32-bit float's bits are copied, then widened to double.
                const std::uint32_t bits = p.U32();
                float f;
                std::memcpy(&f, &bits, 4);
                act.Push(Value(static_cast<double>(f)));
                break;
            }
            case 2:
                act.Push(Value::Null());
                break;
            case 3:
                act.Push(Value());
                break;
            case 4: {
                const std::uint8_t r = p.U8();
                const Value* reg = act.Register(r);
                // A register that does not exist pushes a default Value.
                act.Push(reg ? *reg : Value());
                break;
            }
            case 5:
                act.Push(Value(p.U8() != 0));
                break;
            case 6: {
                // The high 32 bits come first in the payload, then the low 32.
                const std::uint64_t hi = p.U32();
                const std::uint64_t lo = p.U32();
                const std::uint64_t bits = (hi << 32) | lo;
                double d;
                std::memcpy(&d, &bits, 8);
                act.Push(Value(d));
                break;
            }
            case 7:
                // Read as signed: the bits 0xFFFFFFFF push -1.
                act.Push(Value(static_cast<double>(static_cast<std::int32_t>(p.U32()))));
                break;
            case 8:
            case 9: {
                // Type 8 has a one-byte index and type 9 a two-byte one; with no pool, or an index
                // past its end, a default Value is pushed.
                const std::size_t i = type == 8 ? p.U8() : p.U16();
                if (act.constants && i < act.constants->size())
                    act.Push(Value((*act.constants)[i]));
                else
                    act.Push(Value());
                break;
            }
            default:
                return;  // an unknown type ends the record
        }
    }
}

std::optional<Flow> Runner::ValueAction(std::uint8_t code, Payload& p) {
    auto num = [&](const Value& v) { return rt.ToNumber(v); };
    auto str = [&](const Value& v) { return rt.ToString(v); };
    switch (code) {
        case 0x96:
            Push(p);
            break;
        case 0x87: {  // StoreRegister
            const std::uint8_t r = p.U8();
            // The top value is copied without being popped; an empty stack stores a default Value,
            // and an unknown register is left alone.
            if (Value* reg = act.Register(r)) *reg = act.stack.empty() ? Value() : act.stack.back();
            break;
        }
        case 0x88: {  // ConstantPool
            // A fresh pool replaces the old one instead of changing it, so any holder of the old
            // shared pointer keeps the old strings.
            auto pool = std::make_shared<std::vector<std::string>>();
            const std::uint16_t count = p.U16();
            // An empty payload ends reading early, so the pool may hold fewer than `count`
            // strings.
            for (std::uint16_t i = 0; i < count && p.Left() > 0; ++i) pool->push_back(p.String());
            act.constants = std::move(pool);
            break;
        }
        case 0x4C:
            // Duplicates the top value; on an empty stack it pushes a default Value.
            act.Push(act.stack.empty() ? Value() : act.stack.back());
            break;
        case 0x4D: {
            // Swaps the top two: `a` was on top and is pushed first, so it ends beneath `b`.
            Value a = act.Pop(), b = act.Pop();
            act.Push(std::move(a));
            act.Push(std::move(b));
            break;
        }
        case 0x3C: {  // DefineLocal
            // The value is on top of the stack and the name lies beneath it.
            Value value = act.Pop();
            DefineLocal(act, str(act.Pop()), std::move(value));
            break;
        }
        case 0x41:  // DefineLocal2
            DeclareLocal(act, str(act.Pop()));
            break;
        case 0x3B:
            act.Push(Value(DeleteVariable(act, str(act.Pop()))));
            break;
        case 0x4A:
            act.Push(Value(num(act.Pop())));
            break;
        case 0x4B:
            act.Push(Value(str(act.Pop())));
            break;
        case 0x44:
            act.Push(Value(rt.TypeOf(act.Pop())));
            break;
        case 0x47: {  // Add2
            // From SWF 6 a date is added as its text; an operand whose valueOf gives an object is
            // added as its own text.
            const auto primitive = [&](const Value& v) {
                const Value converted = rt.ToPrimitive(v, act.version >= 6 && IsDate(v.AsObject()));
                return converted.IsObject() && v.IsObject() ? Value(str(v)) : converted;
            };
            // The right operand is on top; the left is converted before the right.
            const Value right = act.Pop();
            const Value a = primitive(act.Pop()), b = primitive(right);
            // Any string operand makes this a concatenation: "1" and 2 give "12", while 1 and 2
            // give 3.
            if (a.IsString() || b.IsString())
                act.Push(Value(str(a) + str(b)));
            else
                act.Push(Value(num(a) + num(b)));
            break;
        }
        case 0x3F: {
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            // The result takes the left operand's sign: -7 and 3 give -1; a zero divisor gives
            // NaN.
            act.Push(Value(std::fmod(a, b)));
            break;
        }
        case 0x50:
            act.Push(Value(num(act.Pop()) + 1));
            break;
        case 0x51:
            act.Push(Value(num(act.Pop()) - 1));
            break;
        case 0x48: {  // Less2
            const Value b = act.Pop(), a = act.Pop();
            act.Push(rt.LessThan(a, b));
            break;
        }
        case 0x67: {  // Greater
            const Value b = act.Pop(), a = act.Pop();
            // a > b is found as b < a, so the answer comes from the same LessThan comparison as
            // Less2.
            act.Push(rt.LessThan(b, a));
            break;
        }
        case 0x49: {  // Equals2: a removed clip compares as the clip now at its path
            const Value b = FollowClip(rt, act.Pop()), a = FollowClip(rt, act.Pop());
            act.Push(Value(rt.LooseEquals(a, b)));
            break;
        }
        case 0x66: {
            const Value b = act.Pop(), a = act.Pop();
            act.Push(Value(Runtime::StrictEquals(a, b)));
            break;
        }
        case 0x68: {  // StringGreater
            const std::string b = str(act.Pop()), a = str(act.Pop());
            // The strings are compared unit by unit as UTF-16, so "b" is greater than "a" and "B"
            // is not.
            act.Push(BoolResult(ToUtf16(a) > ToUtf16(b)));
            break;
        }
        case 0x60:
        case 0x61:
        case 0x62:
        case 0x63:
        case 0x64:
        case 0x65: {
            // The top value, popped first, is the right operand or the shift count.
            const std::int32_t b = rt.ToInt32(act.Pop()), a = rt.ToInt32(act.Pop());
            const auto ua = static_cast<std::uint32_t>(a);
            // Only the low five bits of the count are used: a count of 33 shifts by 1.
            const unsigned shift = static_cast<unsigned>(b) & 31;
            double r = 0;
            switch (code) {
                case 0x60:
                    r = a & b;
                    break;
                case 0x61:
                    r = a | b;
                    break;
                case 0x62:
                    r = a ^ b;
                    break;
                case 0x63:
                    // The shift is done on the unsigned value and read back as signed: 1 shifted
                    // by 31 gives -2147483648.
                    r = static_cast<std::int32_t>(ua << shift);
                    break;
                case 0x64:
                    // A signed shift keeps the sign: -8 shifted by 1 gives -4.
                    r = a >> shift;
                    break;
                // Unsigned shift: -1 shifted by 0 gives 4294967295, except in SWF 8 and 9, where
                // it gives -1.
                default:
                    // SWF 8 and 9 read the unsigned result back as a signed one.
                    r = act.version == 8 || act.version == 9
                            ? static_cast<double>(static_cast<std::int32_t>(ua >> shift))
                            : static_cast<double>(ua >> shift);
                    break;
            }
            act.Push(Value(r));
            break;
        }
        default:
            // Not a value code, so nothing is read or popped.
            return std::nullopt;
    }
    return Flow::Continue;
}

}  // namespace swf::avm1::actions
