// Math: constants and functions; random() draws from the runtime's seeded generator.
#include <cmath>

#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

namespace {

// Wraps a one-argument C math function as a script method. The first argument goes through the
// runtime's number conversion, extra arguments are ignored, and a call with no arguments gives
// NaN.
template <double (*F)(double)>
Value Unary(Runtime& rt, Object*, Args& args) {
    return Value(args.empty() ? NAN : F(rt.ToNumber(args[0])));
}

// Halves round toward positive infinity: 2.5 gives 3, and -2.5 gives floor(-2.0) = -2 where
// std::round would give -3.
double Round(double x) {
    return std::floor(x + 0.5);
}

}  // namespace

void RegisterMath(Runtime& machine) {
    Object* math = machine.NewObject();
    // These constants cannot be deleted or overwritten, and a for-in loop over Math does not list
    // them.
    const std::uint8_t constant = flag::DontEnum | flag::DontDelete | flag::ReadOnly;
    math->Define("E", Value(M_E), constant);
    math->Define("LN10", Value(M_LN10), constant);
    math->Define("LN2", Value(M_LN2), constant);
    math->Define("LOG10E", Value(M_LOG10E), constant);
    math->Define("LOG2E", Value(M_LOG2E), constant);
    math->Define("PI", Value(M_PI), constant);
    math->Define("SQRT1_2", Value(M_SQRT1_2), constant);
    math->Define("SQRT2", Value(M_SQRT2), constant);
    machine.Method(math, "abs", Unary<std::fabs>);
    machine.Method(math, "acos", Unary<std::acos>);
    machine.Method(math, "asin", Unary<std::asin>);
    machine.Method(math, "atan", Unary<std::atan>);
    machine.Method(math, "ceil", Unary<std::ceil>);
    machine.Method(math, "cos", Unary<std::cos>);
    machine.Method(math, "exp", Unary<std::exp>);
    machine.Method(math, "floor", Unary<std::floor>);
    machine.Method(math, "log", Unary<std::log>);
    machine.Method(math, "round", Unary<Round>);
    machine.Method(math, "sin", Unary<std::sin>);
    machine.Method(math, "sqrt", Unary<std::sqrt>);
    machine.Method(math, "tan", Unary<std::tan>);
    machine.Method(math, "atan2", [](Runtime& rt, Object*, Args& args) -> Value {
        // A missing second argument gives NaN, so atan2(1) and pow(2) are both NaN rather than
        // using a default.
        if (args.size() < 2) return Value(NAN);
        return Value(std::atan2(rt.ToNumber(args[0]), rt.ToNumber(args[1])));
    });
    machine.Method(math, "pow", [](Runtime& rt, Object*, Args& args) -> Value {
        if (args.size() < 2) return Value(NAN);
        return Value(std::pow(rt.ToNumber(args[0]), rt.ToNumber(args[1])));
    });
    machine.Method(math, "min", [](Runtime& rt, Object*, Args& args) -> Value {
        // Starting at +Infinity means min() with no arguments returns Infinity. max below mirrors
        // this and returns -Infinity.
        double r = INFINITY;
        // One argument is compared with a missing second one.
        if (args.size() == 1) args.push_back(Value());
        for (const Value& v : args) {
            const double d = rt.ToNumber(v);
            // Any argument that converts to NaN makes the whole result NaN at once, whatever its
            // position among the others.
            if (std::isnan(d)) return Value(NAN);
            r = std::min(r, d);
        }
        return Value(r);
    });
    machine.Method(math, "max", [](Runtime& rt, Object*, Args& args) -> Value {
        double r = -INFINITY;
        // One argument is compared with a missing second one.
        if (args.size() == 1) args.push_back(Value());
        for (const Value& v : args) {
            const double d = rt.ToNumber(v);
            if (std::isnan(d)) return Value(NAN);
            r = std::max(r, d);
        }
        return Value(r);
    });
    machine.Method(math, "random",
                   [](Runtime& rt, Object*, Args&) -> Value { return Value(rt.Random()); });
    machine.global->Define("Math", Value(math), flag::DontEnum);
}

}  // namespace swf::avm1
