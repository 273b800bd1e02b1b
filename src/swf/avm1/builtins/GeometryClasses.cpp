// flash.geom: Point, Rectangle, Matrix and ColorTransform. Their fields are ordinary properties
// that scripts may set to anything, so every method reads them back through the runtime and
// the constructors store their arguments as given.
#include <cmath>

#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

namespace {

// Reads a field through the runtime, so getters and inherited values count, then converts it to a
// number.
double Num(Runtime& rt, Object* o, const char* name) {
    return rt.ToNumber(rt.Get(o, name));
}

// Takes any value, not just an object, and looks the field up with GetMember. Point methods can
// therefore accept a non-object argument without an object check.
double Num(Runtime& rt, const Value& v, const char* name) {
    return rt.ToNumber(rt.GetMember(v, name));
}

// Joins "(a=1, b=2)" from the named fields of `o`.
std::string Describe(Runtime& rt, Object* o,
                     std::initializer_list<std::pair<const char*, const char*>> fields) {
    // Labels and property names can differ. For example, a Rectangle at (1, 2) sized 3 by 4 gives
    // "(x=1, y=2, w=3, h=4)". Values are converted with the runtime's ToString, not as numbers.
    std::string out = "(";
    bool first = true;
    for (const auto& [label, name] : fields) {
        if (!first) out += ", ";
        first = false;
        out += label;
        out += "=";
        out += rt.ToString(rt.Get(o, name));
    }
    return out + ")";
}

// Makes a plain object with the given prototype without running any constructor. The copies and
// results built here do not pass through the class constructors.
Object* NewOf(Runtime& rt, Object* proto) {
    Object* o = rt.NewObject();
    o->proto = proto;
    return o;
}

// Defines the constructor as a DontEnum member of the package. The returned function lets callers
// add static methods or a construct hook.
FunctionObject* Class(Runtime& rt, Object* package, const char* name, Object* proto,
                      NativeFunction init) {
    FunctionObject* ctor = rt.NewFunction(std::move(init), proto);
    package->Define(name, Value(ctor), flag::DontEnum);
    return ctor;
}

// --- Point

Object* MakePoint(Runtime& rt, Object* proto, Value x, Value y) {
    // Writes own properties directly instead of through rt.Set, and keeps x and y unconverted.
    Object* p = NewOf(rt, proto);
    p->SetOwn("x", std::move(x));
    p->SetOwn("y", std::move(y));
    return p;
}

void RegisterPoint(Runtime& machine, Object* geom, Object* proto) {
    FunctionObject* ctor =
        Class(machine, geom, "Point", proto, [](Runtime& rt, Object* self, Args& args) -> Value {
            // When called without an object, the function does nothing.
            if (!self) return {};
            // Only a call with no arguments defaults both fields to 0. With one argument, y takes
            // whatever Arg gives for the absent second one.
            rt.Set(self, "x", args.empty() ? Value(0) : args[0]);
            rt.Set(self, "y", args.empty() ? Value(0) : Arg(args, 1));
            return {};
        });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(Describe(rt, self, {{"x", "x"}, {"y", "y"}}));
    });
    // The argument may be any value; its x and y are read with GetMember and converted. For
    // example, (1, 2).add((3, 4)) gives a new point (4, 6).
    machine.Method(proto, "add", [proto](Runtime& rt, Object* self, Args& args) -> Value {
        const Value o = Arg(args, 0);
        return Value(MakePoint(rt, proto, Value(Num(rt, self, "x") + Num(rt, o, "x")),
                               Value(Num(rt, self, "y") + Num(rt, o, "y"))));
    });
    machine.Method(proto, "subtract", [proto](Runtime& rt, Object* self, Args& args) -> Value {
        const Value o = Arg(args, 0);
        return Value(MakePoint(rt, proto, Value(Num(rt, self, "x") - Num(rt, o, "x")),
                               Value(Num(rt, self, "y") - Num(rt, o, "y"))));
    });
    // Requires an instance of the constructor currently named on the prototype, then compares
    // stored values strictly. An x of "1" therefore does not equal an x of 1.
    machine.Method(proto, "equals", [proto](Runtime& rt, Object* self, Args& args) -> Value {
        Object* o = Arg(args, 0).AsObject();
        if (!o || !rt.InstanceOf(o, rt.Get(proto, "constructor").AsObject())) return Value(false);
        return Value(rt.StrictEquals(rt.Get(self, "x"), rt.Get(o, "x")) &&
                     rt.StrictEquals(rt.Get(self, "y"), rt.Get(o, "y")));
    });
    // Copies the stored x and y unconverted, so a string field stays a string in the clone.
    machine.Method(proto, "clone", [proto](Runtime& rt, Object* self, Args&) -> Value {
        return Value(MakePoint(rt, proto, rt.Get(self, "x"), rt.Get(self, "y")));
    });
    machine.Method(proto, "offset", [](Runtime& rt, Object* self, Args& args) -> Value {
        rt.Set(self, "x", Value(Num(rt, self, "x") + rt.ToNumber(Arg(args, 0))));
        rt.Set(self, "y", Value(Num(rt, self, "y") + rt.ToNumber(Arg(args, 1))));
        return {};
    });
    // Scales the point to the given length. For example, (3, 4).normalize(10) has length 5, scale
    // 2, and becomes (6, 8).
    machine.Method(proto, "normalize", [](Runtime& rt, Object* self, Args& args) -> Value {
        const double x = Num(rt, self, "x"), y = Num(rt, self, "y");
        const double length = std::hypot(x, y);
        // A zero, NaN or infinite length leaves the point unchanged, which also avoids dividing by
        // zero.
        if (!(length > 0) || !std::isfinite(length)) return {};
        const double scale = rt.ToNumber(Arg(args, 0)) / length;
        rt.Set(self, "x", Value(x * scale));
        rt.Set(self, "y", Value(y * scale));
        return {};
    });
    // Only a getter is given, and the value is recomputed from x and y on every read.
    DefineAccessor(machine, proto, "length", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(std::hypot(Num(rt, self, "x"), Num(rt, self, "y")));
    });
    // The first argument must have Point's prototype as its direct prototype, otherwise the result
    // is undefined. The second argument may be any value.
    machine.Method(ctor, "distance", [proto](Runtime& rt, Object*, Args& args) -> Value {
        Object* a = Arg(args, 0).AsObject();
        if (!a || a->proto != proto) return {};
        const Value b = Arg(args, 1);
        return Value(
            std::hypot(Num(rt, a, "x") - Num(rt, b, "x"), Num(rt, a, "y") - Num(rt, b, "y")));
    });
    // The factor weights the first point: f = 1 gives a and f = 0 gives b. For example, a (10, 0),
    // b (0, 0), f 0.25 gives (2.5, 0).
    machine.Method(ctor, "interpolate", [proto](Runtime& rt, Object*, Args& args) -> Value {
        const Value a = Arg(args, 0), b = Arg(args, 1);
        const double f = rt.ToNumber(Arg(args, 2));
        const double bx = Num(rt, b, "x"), by = Num(rt, b, "y");
        return Value(MakePoint(rt, proto, Value(bx + f * (Num(rt, a, "x") - bx)),
                               Value(by + f * (Num(rt, a, "y") - by))));
    });
    // The angle is in radians, as std::cos and std::sin take it. For example, polar(2, 0) gives
    // (2, 0).
    machine.Method(ctor, "polar", [proto](Runtime& rt, Object*, Args& args) -> Value {
        const double length = rt.ToNumber(Arg(args, 0)), angle = rt.ToNumber(Arg(args, 1));
        return Value(
            MakePoint(rt, proto, Value(length * std::cos(angle)), Value(length * std::sin(angle))));
    });
}

// --- Rectangle

void RegisterRectangle(Runtime& machine, Object* geom, Object* proto, Object* pointProto) {
    // No arguments gives all four fields 0. Any arguments at all store each position as Arg gives
    // it, including the missing ones.
    Class(machine, geom, "Rectangle", proto, [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        const char* names[] = {"x", "y", "width", "height"};
        for (std::size_t i = 0; i < 4; ++i)
            rt.Set(self, names[i], args.empty() ? Value(0) : Arg(args, i));
        return {};
    });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(Describe(rt, self, {{"x", "x"}, {"y", "y"}, {"w", "width"}, {"h", "height"}}));
    });
    // Copies the four fields as own, unconverted values onto a new object with the Rectangle
    // prototype.
    machine.Method(proto, "clone", [proto](Runtime& rt, Object* self, Args&) -> Value {
        Object* r = NewOf(rt, proto);
        for (const char* n : {"x", "y", "width", "height"}) r->SetOwn(n, rt.Get(self, n));
        return Value(r);
    });
    machine.Method(proto, "isEmpty", [](Runtime& rt, Object* self, Args&) -> Value {
        // Written with negations so that a NaN width or height also counts as empty, as do zero
        // and negative sizes.
        return Value(!(Num(rt, self, "width") > 0) || !(Num(rt, self, "height") > 0));
    });
    machine.Method(proto, "setEmpty", [](Runtime& rt, Object* self, Args&) -> Value {
        // Stores through rt.Set, so setters a script defined on these names still run.
        for (const char* n : {"x", "y", "width", "height"}) rt.Set(self, n, Value(0));
        return {};
    });
    machine.Method(proto, "contains", [](Runtime& rt, Object* self, Args& args) -> Value {
        const double px = rt.ToNumber(Arg(args, 0)), py = rt.ToNumber(Arg(args, 1));
        const double x = Num(rt, self, "x"), y = Num(rt, self, "y");
        // Half-open bounds: the left and top edges are inside, the right and bottom edges outside.
        // For example, (0, 0, 10, 10).contains(10, 5) is false.
        return Value(px >= x && py >= y && px < x + Num(rt, self, "width") &&
                     py < y + Num(rt, self, "height"));
    });
    machine.Method(proto, "offset", [](Runtime& rt, Object* self, Args& args) -> Value {
        rt.Set(self, "x", Value(Num(rt, self, "x") + rt.ToNumber(Arg(args, 0))));
        rt.Set(self, "y", Value(Num(rt, self, "y") + rt.ToNumber(Arg(args, 1))));
        return {};
    });
    // Grows the rectangle on both sides. For example, (0, 0, 10, 10).inflate(2, 3) becomes (-2,
    // -3, 14, 16).
    machine.Method(proto, "inflate", [](Runtime& rt, Object* self, Args& args) -> Value {
        const double dx = rt.ToNumber(Arg(args, 0)), dy = rt.ToNumber(Arg(args, 1));
        rt.Set(self, "x", Value(Num(rt, self, "x") - dx));
        rt.Set(self, "y", Value(Num(rt, self, "y") - dy));
        rt.Set(self, "width", Value(Num(rt, self, "width") + 2 * dx));
        rt.Set(self, "height", Value(Num(rt, self, "height") + 2 * dy));
        return {};
    });
    machine.Method(proto, "equals", [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* o = Arg(args, 0).AsObject();
        // There is no class check, so any object with strictly equal x, y, width and height
        // matches.
        if (!o) return Value(false);
        for (const char* n : {"x", "y", "width", "height"})
            if (!rt.StrictEquals(rt.Get(self, n), rt.Get(o, n))) return Value(false);
        return Value(true);
    });
    // Moving the left or top edge keeps the opposite edge where it was.
    DefineAccessor(
        machine, proto, "left", [](Runtime& rt, Object* self, Args&) { return rt.Get(self, "x"); },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            // For example, with x 10 and width 20, setting left to 5 makes width 25, so the right
            // edge stays at 30.
            const Value v = Arg(args, 0);
            rt.Set(self, "width",
                   Value(Num(rt, self, "width") + Num(rt, self, "x") - rt.ToNumber(v)));
            // x is stored as given, unconverted, and only after width has been computed from the
            // old x. Swapping these steps would break the edge arithmetic.
            rt.Set(self, "x", v);
            return {};
        });
    DefineAccessor(
        machine, proto, "top", [](Runtime& rt, Object* self, Args&) { return rt.Get(self, "y"); },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            const Value v = Arg(args, 0);
            rt.Set(self, "height",
                   Value(Num(rt, self, "height") + Num(rt, self, "y") - rt.ToNumber(v)));
            // As with left, y changes only after height has been computed from the old y.
            rt.Set(self, "y", v);
            return {};
        });
    // Both right and bottom are read-only sums recomputed on every read.
    DefineAccessor(machine, proto, "right", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(Num(rt, self, "x") + Num(rt, self, "width"));
    });
    DefineAccessor(machine, proto, "bottom", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(Num(rt, self, "y") + Num(rt, self, "height"));
    });
    // Each read returns a new Point, so changing it does not move the rectangle.
    DefineAccessor(
        machine, proto, "topLeft", [pointProto](Runtime& rt, Object* self, Args&) -> Value {
            return Value(MakePoint(rt, pointProto, rt.Get(self, "x"), rt.Get(self, "y")));
        });
    DefineAccessor(machine, proto, "size", [pointProto](Runtime& rt, Object* self, Args&) -> Value {
        return Value(MakePoint(rt, pointProto, rt.Get(self, "width"), rt.Get(self, "height")));
    });
    // Unlike topLeft and size, the coordinates are converted sums, not stored values.
    DefineAccessor(machine, proto, "bottomRight",
                   [pointProto](Runtime& rt, Object* self, Args&) -> Value {
                       return Value(MakePoint(rt, pointProto,
                                              Value(Num(rt, self, "x") + Num(rt, self, "width")),
                                              Value(Num(rt, self, "y") + Num(rt, self, "height"))));
                   });
}

// --- Matrix

struct Affine {
    // Field order matches the Matrix properties and the brace lists used throughout: a, b, c, d,
    // tx, ty.
    double a, b, c, d, tx, ty;
};

// Each field is read and converted through the runtime, so getters run in this order.
Affine ReadMatrix(Runtime& rt, Object* m) {
    return {Num(rt, m, "a"), Num(rt, m, "b"),  Num(rt, m, "c"),
            Num(rt, m, "d"), Num(rt, m, "tx"), Num(rt, m, "ty")};
}

// Writes the six fields as numbers through rt.Set, in order.
void WriteMatrix(Runtime& rt, Object* m, const Affine& v) {
    rt.Set(m, "a", Value(v.a));
    rt.Set(m, "b", Value(v.b));
    rt.Set(m, "c", Value(v.c));
    rt.Set(m, "d", Value(v.d));
    rt.Set(m, "tx", Value(v.tx));
    rt.Set(m, "ty", Value(v.ty));
}

// `first` then `second`.
Affine Multiply(const Affine& m, const Affine& n) {
    // Points map as x' = a·x + c·y + tx and y' = b·x + d·y + ty. The product applies m first, then
    // n. For example, m with tx 5 times n with a 2 gives tx 10.
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

// Scales, then rotates, then translates. For example, sx 2, sy 3, angle 0 and tx 4 gives a 2, b 0,
// c 0, d 3, tx 4.
Affine Box(double sx, double sy, double angle, double tx, double ty) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    return {sx * cs, sy * sn, -sx * sn, sy * cs, tx, ty};
}

void RegisterMatrix(Runtime& machine, Object* geom, Object* proto, Object* pointProto) {
    // No arguments gives the identity. Any arguments store each of the six positions as Arg gives
    // it, missing ones included.
    Class(machine, geom, "Matrix", proto, [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
        const double identity[] = {1, 0, 0, 1, 0, 0};
        for (std::size_t i = 0; i < 6; ++i)
            rt.Set(self, names[i], args.empty() ? Value(identity[i]) : Arg(args, i));
        return {};
    });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(
            Describe(rt, self,
                     {{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}, {"tx", "tx"}, {"ty", "ty"}}));
    });
    machine.Method(proto, "clone", [proto](Runtime& rt, Object* self, Args&) -> Value {
        Object* m = NewOf(rt, proto);
        // Copies the six stored values unconverted.
        for (const char* n : {"a", "b", "c", "d", "tx", "ty"}) m->SetOwn(n, rt.Get(self, n));
        return Value(m);
    });
    machine.Method(proto, "identity", [](Runtime& rt, Object* self, Args&) -> Value {
        WriteMatrix(rt, self, {1, 0, 0, 1, 0, 0});
        return {};
    });
    // A non-object argument leaves the matrix unchanged. Otherwise self's transform is applied
    // first, then the argument's.
    machine.Method(proto, "concat", [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* other = Arg(args, 0).AsObject();
        if (!other) return {};
        WriteMatrix(rt, self, Multiply(ReadMatrix(rt, self), ReadMatrix(rt, other)));
        return {};
    });
    machine.Method(proto, "scale", [](Runtime& rt, Object* self, Args& args) -> Value {
        const double sx = rt.ToNumber(Arg(args, 0)), sy = rt.ToNumber(Arg(args, 1));
        // Scaling comes after the existing transform, so translation is scaled too. For example,
        // tx 5 followed by scale(2, 2) gives tx 10.
        WriteMatrix(rt, self, Multiply(ReadMatrix(rt, self), {sx, 0, 0, sy, 0, 0}));
        return {};
    });
    machine.Method(proto, "translate", [](Runtime& rt, Object* self, Args& args) -> Value {
        Affine m = ReadMatrix(rt, self);
        // Translation is added straight onto tx and ty, so earlier scaling or rotation does not
        // affect it.
        m.tx += rt.ToNumber(Arg(args, 0));
        m.ty += rt.ToNumber(Arg(args, 1));
        WriteMatrix(rt, self, m);
        return {};
    });
    machine.Method(proto, "rotate", [](Runtime& rt, Object* self, Args& args) -> Value {
        const double angle = rt.ToNumber(Arg(args, 0));
        const double cs = std::cos(angle), sn = std::sin(angle);
        // The rotation follows the existing transform, so tx and ty rotate too.
        WriteMatrix(rt, self, Multiply(ReadMatrix(rt, self), {cs, sn, -sn, cs, 0, 0}));
        return {};
    });
    machine.Method(proto, "invert", [](Runtime& rt, Object* self, Args&) -> Value {
        const Affine m = ReadMatrix(rt, self);
        const double det = m.a * m.d - m.b * m.c;
        // A singular matrix, with determinant 0, is reset to the identity instead of being divided
        // by zero.
        if (det == 0) {
            WriteMatrix(rt, self, {1, 0, 0, 1, 0, 0});
            return {};
        }
        // For example, a 2, d 4, tx 6 gives a 0.5, d 0.25, tx -3.
        WriteMatrix(rt, self,
                    {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
                     (m.b * m.tx - m.a * m.ty) / det});
        return {};
    });
    machine.Method(proto, "createBox", [](Runtime& rt, Object* self, Args& args) -> Value {
        // Unlike createGradientBox, a missing angle is not taken as zero.
        const double angle = rt.ToNumber(Arg(args, 2));
        // tx and ty default to 0 only when absent; a passed undefined converts as usual.
        WriteMatrix(rt, self,
                    Box(rt.ToNumber(Arg(args, 0)), rt.ToNumber(Arg(args, 1)), angle,
                        args.size() > 3 ? rt.ToNumber(args[3]) : 0,
                        args.size() > 4 ? rt.ToNumber(args[4]) : 0));
        return {};
    });
    machine.Method(proto, "createGradientBox", [](Runtime& rt, Object* self, Args& args) -> Value {
        // Gradients span 1638.4 units square.
        const double w = rt.ToNumber(Arg(args, 0)), h = rt.ToNumber(Arg(args, 1));
        // Each optional argument defaults to 0 only when absent. For example,
        // createGradientBox(100, 50) gives a = 100 / 1638.4, tx 50 and ty 25.
        const double angle = args.size() > 2 ? rt.ToNumber(args[2]) : 0;
        const double tx = args.size() > 3 ? rt.ToNumber(args[3]) : 0;
        const double ty = args.size() > 4 ? rt.ToNumber(args[4]) : 0;
        WriteMatrix(rt, self, Box(w / 1638.4, h / 1638.4, angle, tx + w / 2, ty + h / 2));
        return {};
    });
    machine.Method(proto, "transformPoint",
                   [pointProto](Runtime& rt, Object* self, Args& args) -> Value {
                       const Affine m = ReadMatrix(rt, self);
                       // The argument may be any value; its x and y are read with GetMember and
                       // converted.
                       const double x = Num(rt, Arg(args, 0), "x"), y = Num(rt, Arg(args, 0), "y");
                       return Value(MakePoint(rt, pointProto, Value(m.a * x + m.c * y + m.tx),
                                              Value(m.b * x + m.d * y + m.ty)));
                   });
    machine.Method(
        proto, "deltaTransformPoint", [pointProto](Runtime& rt, Object* self, Args& args) -> Value {
            const Affine m = ReadMatrix(rt, self);
            // Identical to transformPoint except that tx and ty are left out, so only direction
            // and scale apply.
            const double x = Num(rt, Arg(args, 0), "x"), y = Num(rt, Arg(args, 0), "y");
            return Value(
                MakePoint(rt, pointProto, Value(m.a * x + m.c * y), Value(m.b * x + m.d * y)));
        });
}

// --- ColorTransform

constexpr const char* kColorFields[] = {"redMultiplier",   "greenMultiplier", "blueMultiplier",
                                        "alphaMultiplier", "redOffset",       "greenOffset",
                                        "blueOffset",      "alphaOffset"};

// Its fields are numbers kept by the object: whatever a script stores is converted on the way.
class ColorTransformObject : public Object {
  public:
    // Fields start as the identity transform: all multipliers 1 and all offsets 0.
    ColorTransformObject(Object* prototype, bool caseless) : Object(prototype, caseless) {
        className = "ColorTransform";
    }
    ObjectKind Kind() const override { return ObjectKind::Other; }
    // Uses the index order of kColorFields: four multipliers in red, green, blue, alpha order,
    // then the four offsets.
    double field[8] = {1, 1, 1, 1, 0, 0, 0, 0};
};

// Gives nullptr for objects that are not this native kind. Methods and accessors then return
// undefined or do nothing.
ColorTransformObject* ThisTransform(Object* self) {
    return NativeAs<ColorTransformObject>(self);
}

}  // namespace

// Lets code outside this file test whether an object is a native colour transform.
bool IsColorTransform(Object* o) {
    return ThisTransform(o) != nullptr;
}

namespace {

void RegisterColorTransform(Runtime& machine, Object* geom, Object* proto) {
    // Called as a function on a colour transform, it sets that one up.
    FunctionObject* ctor = Class(machine, geom, "ColorTransform", proto,
                                 [](Runtime& rt, Object* self, Args& args) -> Value {
                                     // Plain objects are not bound here: only an existing colour
                                     // transform is set up, and self is returned.
                                     ColorTransformObject* t = ThisTransform(self);
                                     if (!t) return {};
                                     for (std::size_t i = 0; i < 8 && i < args.size(); ++i)
                                         t->field[i] = rt.ToNumber(args[i]);
                                     return Value(self);
                                 });
    // With a receiver, self is bound as a transform. Without one, a fresh transform is made. If
    // binding fails, t is null, no fields are set, and self is returned as it was.
    ctor->construct = [proto](Runtime& rt, Object* self, Args& args) -> Value {
        auto* t = self ? rt.Bind<ColorTransformObject>(self, proto, rt.Caseless())
                       : rt.Make<ColorTransformObject>(proto, rt.Caseless());
        if (t)
            for (std::size_t i = 0; i < 8 && i < args.size(); ++i)
                t->field[i] = rt.ToNumber(args[i]);
        return self ? Value(self) : Value(static_cast<Object*>(t));
    };
    ctor->constructsExisting = true;
    // Made in this order so that an enumeration lists them as the player does.
    for (const std::size_t i : {3u, 0u, 1u, 2u, 7u, 4u, 5u, 6u}) {
        DefineAccessor(
            machine, proto, kColorFields[i],
            [i](Runtime&, Object* self, Args&) -> Value {
                // Each accessor captures its own index, so the enumeration order above does not
                // affect which field it reaches.
                ColorTransformObject* t = ThisTransform(self);
                return t ? Value(t->field[i]) : Value();
            },
            [i](Runtime& rt, Object* self, Args& args) -> Value {
                if (ColorTransformObject* t = ThisTransform(self))
                    t->field[i] = rt.ToNumber(Arg(args, 0));
                return {};
            },
            0);
    }
    DefineAccessor(
        machine, proto, "rgb",
        [](Runtime&, Object* self, Args&) -> Value {
            ColorTransformObject* t = ThisTransform(self);
            if (!t) return {};
            // Each offset is converted with ToInt32, and only its low 8 bits are kept. For
            // example, 256 gives 0 and -1 gives 255.
            const auto part = [&](std::size_t i) {
                return static_cast<std::uint32_t>(Runtime::ToInt32(t->field[i])) & 0xFF;
            };
            // For example, offsets 255, 128 and 0 give 0xFF8000, which is 16744448.
            return Value(static_cast<double>(part(4) << 16 | part(5) << 8 | part(6)));
        },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            ColorTransformObject* t = ThisTransform(self);
            if (!t) return {};
            const auto rgb = static_cast<std::uint32_t>(rt.ToInt32(Arg(args, 0)));
            // Zeroes the colour multipliers so only the offsets show. The alpha multiplier and
            // alpha offset are left as they were.
            t->field[0] = t->field[1] = t->field[2] = 0;
            // For example, 0x336699 sets the red, green and blue offsets to 51, 102 and 153.
            t->field[4] = rgb >> 16 & 0xFF;
            t->field[5] = rgb >> 8 & 0xFF;
            t->field[6] = rgb & 0xFF;
            return {};
        },
        0);
    // Unlike most built-ins, these show in a for-in over a colour transform.
    proto->Define("concat",
                  Value(machine.NewFunction([](Runtime&, Object* self, Args& args) -> Value {
                      ColorTransformObject* t = ThisTransform(self);
                      ColorTransformObject* o = ThisTransform(Arg(args, 0).AsObject());
                      // A non-transform on either side leaves everything unchanged.
                      if (!t || !o) return {};
                      for (std::size_t i = 0; i < 4; ++i) {
                          // The offset uses this transform's old multiplier, so it must be
                          // computed before the multiply. The result applies the argument first,
                          // then this transform.
                          t->field[i + 4] += o->field[i + 4] * t->field[i];
                          t->field[i] *= o->field[i];
                      }
                      return {};
                  })),
                  0);
    proto->Define("toString", Value(machine.NewFunction([](Runtime&, Object* self, Args&) -> Value {
                      ColorTransformObject* t = ThisTransform(self);
                      if (!t) return {};
                      // Fields are listed in kColorFields order, not enumeration order. A new
                      // transform gives multipliers of 1 and offsets of 0.
                      std::string out = "(";
                      for (std::size_t i = 0; i < 8; ++i) {
                          if (i) out += ", ";
                          out += kColorFields[i];
                          out += "=" + NumberToString(t->field[i]);
                      }
                      return Value(out + ")");
                  })),
                  0);
}

}  // namespace

void RegisterGeometry(Runtime& machine) {
    // Reuses an existing flash object, but geom is defined fresh here. Code that looks up
    // flash.geom.Point at call time sees this package.
    Object* flash = machine.Get(machine.global, "flash").AsObject();
    if (!flash) {
        flash = machine.NewObject();
        machine.global->Define("flash", Value(flash), flag::DontEnum);
    }
    Object* geom = machine.NewObject();
    flash->Define("geom", Value(geom), flag::DontEnum);
    // One Point prototype is shared, so points made by Rectangle and Matrix methods share Point's
    // prototype and methods.
    Object* pointProto = machine.NewObject();
    RegisterPoint(machine, geom, pointProto);
    RegisterRectangle(machine, geom, machine.NewObject(), pointProto);
    RegisterMatrix(machine, geom, machine.NewObject(), pointProto);
    RegisterColorTransform(machine, geom, machine.NewObject());
}

}  // namespace swf::avm1
