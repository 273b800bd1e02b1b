// Number and Boolean: constructors, boxed values, toString (with a radix) and valueOf.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

namespace {

// Gives back the primitive only when self is a box holding the asked-for type, and undefined
// otherwise, so Number.prototype.valueOf called on a Boolean box yields undefined.
Value Unbox(Object* self, Type type) {
    if (const BoxedObject* boxed = NativeAs<BoxedObject>(self);
        boxed && boxed->primitive.type == type)
        return boxed->primitive;
    return {};
}

// The reference's digits in another radix: the value becomes a 32-bit integer (NaN and
// everything out of range become -2^31, as a processor's truncation gives), then digits come
// from the remainders. -2^31 cannot be negated, so its remainders are negative and print as
// the characters below '0': NaN.toString(2) is "-/0000000000000000000000000000000".
std::string InRadix(double d, int radix) {
    std::int32_t n = std::numeric_limits<std::int32_t>::min();
    // Both bounds are exclusive, and the cast truncates toward zero: -3.9 becomes -3. NaN fails
    // both comparisons and so keeps -2^31.
    if (d > -2147483649.0 && d < 2147483648.0) n = static_cast<std::int32_t>(d);
    const bool negative = n < 0;
    // The negation is done in 64 bits, so -2^31 gives 2^31 without overflowing.
    const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(n) : n;
    // Only 2^31 is too big for 32 bits, and then rest keeps the negative n.
    std::int32_t rest = magnitude > std::numeric_limits<std::int32_t>::max()
                            ? n
                            : static_cast<std::int32_t>(magnitude);
    std::string out;
    do {
        const int digit = rest % radix;
        // Digits are prepended from the least significant end: 255 in radix 16 gives 15 ('f'),
        // then 15 ('f'), so "ff".
        out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
        rest /= radix;
    } while (rest != 0);
    // The sign comes from the input's sign, not from the digits.
    return negative ? "-" + out : out;
}

}  // namespace

void RegisterNumberAndBoolean(Runtime& machine) {
    Object* nproto = machine.numberProto;
    machine.Method(nproto, "toString", [](Runtime& rt, Object* self, Args& args) -> Value {
        const Value v = Unbox(self, Type::Number);
        // A self that is not a Number box falls back to the generic string conversion of self, or
        // of undefined when there is no self.
        if (v.IsUndefined()) return Value(rt.ToString(self ? Value(self) : Value()));
        const int radix = args.empty() || args[0].IsUndefined() ? 10 : rt.ToInt32(args[0]);
        // A radix outside 2..36 is ignored rather than refused, and 10 keeps the usual decimal
        // form; any other radix truncates first, so (5.5).toString(16) is "5".
        if (radix < 2 || radix > 36 || radix == 10) return Value(NumberToString(v.number));
        return Value(InRadix(v.number, radix));
    });
    machine.Method(nproto, "valueOf", [](Runtime&, Object* self, Args&) -> Value {
        return Unbox(self, Type::Number);
    });
    FunctionObject* number = machine.NewFunction(
        [](Runtime& rt, Object*, Args& args) -> Value {
            // Called as a plain function it converts without boxing, and Number() with no argument
            // is 0.
            return Value(args.empty() ? 0.0 : rt.ToNumber(args[0]));
        },
        nproto);
    // Without an object a fresh box is made and returned. With one, the box is bound onto that
    // object and the primitive v is returned.
    number->construct = [](Runtime& rt, Object* self, Args& args) -> Value {
        const Value v(args.empty() ? 0.0 : rt.ToNumber(args[0]));
        if (!self) return Value(rt.Make<BoxedObject>(rt.numberProto, rt.Caseless(), v));
        rt.Bind<BoxedObject>(self, rt.numberProto, rt.Caseless(), v);
        return v;
    };
    number->constructsExisting = true;
    const std::uint8_t constant = flag::DontEnum | flag::DontDelete | flag::ReadOnly;
    number->Define("MAX_VALUE", Value(DBL_MAX), constant);
    // The smallest positive subnormal double, not DBL_MIN.
    number->Define("MIN_VALUE", Value(4.9406564584124654e-324), constant);
    number->Define("NaN", Value(NAN), constant);
    number->Define("POSITIVE_INFINITY", Value(INFINITY), constant);
    number->Define("NEGATIVE_INFINITY", Value(-INFINITY), constant);
    machine.global->Define("Number", Value(number), flag::DontEnum);

    Object* bproto = machine.booleanProto;
    machine.Method(bproto, "toString", [](Runtime&, Object* self, Args&) -> Value {
        const Value v = Unbox(self, Type::Boolean);
        // Unlike Number's toString, a non-Boolean self gives undefined with no fallback.
        if (v.IsUndefined()) return {};
        return Value(v.boolean ? "true" : "false");
    });
    machine.Method(bproto, "valueOf", [](Runtime&, Object* self, Args&) -> Value {
        return Unbox(self, Type::Boolean);
    });
    FunctionObject* boolean = machine.NewFunction(
        [](Runtime& rt, Object*, Args& args) -> Value {
            // Boolean() with no argument is undefined, while new Boolean() below boxes false.
            if (args.empty()) return {};
            return Value(rt.ToBoolean(args[0]));
        },
        bproto);
    boolean->construct = [](Runtime& rt, Object* self, Args& args) -> Value {
        const Value v(!args.empty() && rt.ToBoolean(args[0]));
        if (!self) return Value(rt.Make<BoxedObject>(rt.booleanProto, rt.Caseless(), v));
        rt.Bind<BoxedObject>(self, rt.booleanProto, rt.Caseless(), v);
        return v;
    };
    boolean->constructsExisting = true;
    machine.global->Define("Boolean", Value(boolean), flag::DontEnum);
}

}  // namespace swf::avm1
