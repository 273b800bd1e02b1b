// Array: the constructor and the prototype's methods (sort and sortOn are in ArraySort.cpp).
#include <algorithm>
#include <cmath>

#include "swf/avm1/builtins/ArrayElements.h"

namespace swf::avm1 {

namespace {

// The length of an array a method is about to walk element by element. Each element costs at
// least one unit of the frame's action budget, so a longer one could never be finished: the
// script is abandoned at once instead of after minutes of work.
std::size_t WalkedLength(Runtime& rt, Object* a) {
    const std::size_t n = ArrayLength(rt, a);
    if (n > Runtime::kFrameBudget) throw ScriptAbort{"an array is too long to walk in one frame"};
    return n;
}

std::string Join(Runtime& rt, Object* a, const std::string& separator) {
    std::string out;
    const std::size_t n = WalkedLength(rt, a);
    for (std::size_t i = 0; i < n; ++i) {
        rt.Spend();
        if (i) out += separator;
        const Value v = rt.Get(a, std::to_string(i));
        if (!v.IsUndefined())
            out += rt.ToString(v);
        else if (rt.Version() >= 7)
            out += "undefined";
    }
    return out;
}

double Index(Runtime& rt, const Value& v, std::size_t length, double fallback) {
    if (v.IsUndefined()) return fallback;
    double i = rt.ToNumber(v);
    if (std::isnan(i)) i = 0;
    i = std::trunc(i);
    if (i < 0) i = std::max(0.0, static_cast<double>(length) + i);
    return std::min(i, static_cast<double>(length));
}

void SetArrayLength(Runtime& rt, Object* a, std::size_t n) {
    if (a->Kind() == ObjectKind::Array)
        static_cast<ArrayObject*>(a)->length = n;
    else
        rt.Set(a, "length", Value(static_cast<double>(n)));
}

// reverse and unshift move elements by delete and set one by one, as the reference does: a
// moved element is a new property (enumerated first, its flags gone) unless its slot refuses
// delete, and a read-only slot keeps its value. The middle element of reverse stays put.
Value Reverse(Runtime& rt, Object* self, Args&) {
    if (!self) return {};
    const std::size_t n = WalkedLength(rt, self);
    for (std::size_t lo = 0, hi = n; lo + 1 < hi; ++lo) {
        --hi;
        rt.Spend();
        const Value low = ArrayElement(rt, self, lo), high = ArrayElement(rt, self, hi);
        self->DeleteOwn(std::to_string(lo));
        self->DeleteOwn(std::to_string(hi));
        rt.Set(self, std::to_string(lo), high);
        rt.Set(self, std::to_string(hi), low);
    }
    return Value(self);
}

Value Unshift(Runtime& rt, Object* self, Args& args) {
    if (!self) return {};
    const std::size_t n = WalkedLength(rt, self), k = args.size();
    for (std::size_t i = n; i-- > 0;) {
        rt.Spend();
        const Value v = ArrayElement(rt, self, i);
        self->DeleteOwn(std::to_string(i));
        rt.Set(self, std::to_string(i + k), v);
    }
    for (std::size_t i = 0; i < k; ++i) rt.Set(self, std::to_string(i), args[i]);
    SetArrayLength(rt, self, n + k);
    return Value(static_cast<double>(n + k));
}

// splice(start[, count[, items...]]): an undefined start or count, or a negative count, leaves
// the array alone and returns undefined.
Value Splice(Runtime& rt, Object* self, Args& args) {
    if (!self || args.empty() || args[0].IsUndefined()) return {};
    auto items = ArrayItems(rt, self);
    const auto from = static_cast<std::size_t>(Index(rt, args[0], items.size(), 0));
    std::size_t count = items.size() - from;
    if (args.size() > 1) {
        if (args[1].IsUndefined()) return {};
        double c = rt.ToNumber(args[1]);
        if (c < 0) return {};
        if (std::isnan(c)) c = 0;
        count = std::min(count, static_cast<std::size_t>(std::min(c, 4294967296.0)));
    }
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = first + static_cast<std::ptrdiff_t>(count);
    std::vector<Value> removed(first, last);
    items.erase(first, last);
    if (args.size() > 2)
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(from), args.begin() + 2,
                     args.end());
    StoreArrayItems(rt, self, items);
    return Value(rt.NewArray(removed));
}

}  // namespace

std::size_t ArrayLength(Runtime& rt, Object* a) {
    if (!a) return 0;
    if (a->Kind() == ObjectKind::Array) return static_cast<ArrayObject*>(a)->length;
    const double n = rt.ToNumber(rt.Get(a, "length"));
    return n > 0 && n < 1e9 ? static_cast<std::size_t>(n) : 0;
}

// Arrays keep their elements' stored values even under a getter added on top. Every element
// visited counts against the frame's action budget, so that a length in the billions ends the
// script rather than the conversion.
Value ArrayElement(Runtime& rt, Object* a, std::size_t i) {
    const std::string key = std::to_string(i);
    if (a->Kind() == ObjectKind::Array)
        if (const Property* p = rt.FindVisible(a, key)) return p->value;
    return rt.Get(a, key);
}

std::vector<Value> ArrayItems(Runtime& rt, Object* a) {
    std::vector<Value> items;
    const std::size_t n = WalkedLength(rt, a);
    items.reserve(std::min<std::size_t>(n, 4096));
    for (std::size_t i = 0; i < n; ++i) {
        rt.Spend();
        items.push_back(ArrayElement(rt, a, i));
    }
    return items;
}

void StoreArrayItems(Runtime& rt, Object* a, const std::vector<Value>& items) {
    if (a->Kind() == ObjectKind::Array) static_cast<ArrayObject*>(a)->SetLength(0);
    for (std::size_t i = 0; i < items.size(); ++i) rt.Set(a, std::to_string(i), items[i]);
    SetArrayLength(rt, a, items.size());
}

void RegisterArray(Runtime& machine) {
    Object* proto = machine.arrayProto;
    machine.Method(proto, "push", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        std::size_t n = ArrayLength(rt, self);
        for (const Value& v : args) rt.Set(self, std::to_string(n++), v);
        if (self->Kind() != ObjectKind::Array)
            rt.Set(self, "length", Value(static_cast<double>(n)));
        return Value(static_cast<double>(n));
    });
    machine.Method(proto, "pop", [](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        const std::size_t n = ArrayLength(rt, self);
        if (n == 0) return {};
        Value last = ArrayElement(rt, self, n - 1);
        auto items = ArrayItems(rt, self);
        items.pop_back();
        StoreArrayItems(rt, self, items);
        return last;
    });
    machine.Method(proto, "shift", [](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        auto items = ArrayItems(rt, self);
        if (items.empty()) return {};
        Value first = items.front();
        items.erase(items.begin());
        StoreArrayItems(rt, self, items);
        return first;
    });
    machine.Method(proto, "unshift", Unshift);
    machine.Method(proto, "join", [](Runtime& rt, Object* self, Args& args) -> Value {
        const std::string sep = args.empty() || args[0].IsUndefined() ? "," : rt.ToString(args[0]);
        return Value(Join(rt, self, sep));
    });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(Join(rt, self, ","));
    });
    machine.Method(proto, "reverse", Reverse);
    machine.Method(proto, "concat", [](Runtime& rt, Object* self, Args& args) -> Value {
        auto items = ArrayItems(rt, self);
        for (const Value& v : args) {
            if (Object* o = v.AsObject(); NativeAs<ArrayObject>(o)) {
                for (const Value& item : ArrayItems(rt, o)) items.push_back(item);
            } else {
                items.push_back(v);
            }
        }
        return Value(rt.NewArray(items));
    });
    machine.Method(proto, "slice", [](Runtime& rt, Object* self, Args& args) -> Value {
        const auto items = ArrayItems(rt, self);
        const double from = Index(rt, Arg(args, 0), items.size(), 0);
        const double to = Index(rt, Arg(args, 1), items.size(), static_cast<double>(items.size()));
        std::vector<Value> out;
        for (double i = from; i < to; ++i) out.push_back(items[static_cast<std::size_t>(i)]);
        return Value(rt.NewArray(out));
    });
    machine.Method(proto, "splice", Splice);
    machine.Method(proto, "sort", SortArray);
    machine.Method(proto, "sortOn", SortArrayOn);

    // A new array, or, run on an existing plain object, that object made one: its elements
    // are its own properties and the bound state counts its length.
    auto make = [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* elements = self;
        ArrayObject* a = nullptr;
        if (!self)
            elements = a = rt.NewArray();
        else if (!(a = rt.Bind<ArrayObject>(self, rt.arrayProto, rt.Caseless())))
            return Value(self);
        if (args.size() == 1 && args[0].IsNumber()) {
            const double n = args[0].number;
            if (n >= 0 && n < 4294967296.0) a->length = static_cast<std::size_t>(n);
        } else {
            for (std::size_t i = 0; i < args.size(); ++i)
                elements->SetOwn(std::to_string(i), args[i]);
        }
        return Value(elements);
    };
    FunctionObject* ctor = machine.NewFunction(
        [make](Runtime& rt, Object*, Args& args) { return make(rt, nullptr, args); }, proto);
    ctor->construct = make;
    ctor->constructsExisting = true;
    ctor->Define("CASEINSENSITIVE", Value(1.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("DESCENDING", Value(2.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("UNIQUESORT", Value(4.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("RETURNINDEXEDARRAY", Value(8.0),
                 flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("NUMERIC", Value(16.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    machine.global->Define("Array", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
