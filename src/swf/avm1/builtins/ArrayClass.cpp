// Array: the constructor and every method of the prototype, sort and sortOn with their flags.
#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

namespace sortflag {
constexpr int CaseInsensitive = 1, Descending = 2, UniqueSort = 4, ReturnIndexedArray = 8,
              Numeric = 16;
}

std::size_t LengthOf(Runtime& rt, Object* a) {
    if (!a) return 0;
    if (a->Kind() == ObjectKind::Array) return static_cast<ArrayObject*>(a)->length;
    const double n = rt.ToNumber(rt.Get(a, "length"));
    return n > 0 && n < 1e9 ? static_cast<std::size_t>(n) : 0;
}

// Arrays keep their elements' stored values even under a getter added on top.
Value Element(Runtime& rt, Object* a, std::size_t i) {
    const std::string key = std::to_string(i);
    if (a->Kind() == ObjectKind::Array)
        if (const Property* p = rt.FindVisible(a, key)) return p->value;
    return rt.Get(a, key);
}

std::vector<Value> Items(Runtime& rt, Object* a) {
    std::vector<Value> items;
    const std::size_t n = LengthOf(rt, a);
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) items.push_back(Element(rt, a, i));
    return items;
}

void Store(Runtime& rt, Object* a, const std::vector<Value>& items) {
    if (a->Kind() == ObjectKind::Array) static_cast<ArrayObject*>(a)->SetLength(0);
    for (std::size_t i = 0; i < items.size(); ++i) rt.Set(a, std::to_string(i), items[i]);
    if (a->Kind() == ObjectKind::Array)
        static_cast<ArrayObject*>(a)->length = items.size();
    else
        rt.Set(a, "length", Value(static_cast<double>(items.size())));
}

std::string Join(Runtime& rt, Object* a, const std::string& separator) {
    std::string out;
    const std::size_t n = LengthOf(rt, a);
    for (std::size_t i = 0; i < n; ++i) {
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

// -1, 0, 1 for two values under the sort flags.
int Compare(Runtime& rt, const Value& a, const Value& b, int flags) {
    if (flags & sortflag::Numeric) {
        const double x = rt.ToNumber(a), y = rt.ToNumber(b);
        if (a.IsNumber() && b.IsNumber()) return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string x = rt.ToString(a), y = rt.ToString(b);
    if (a.IsUndefined()) x = "undefined";
    if (b.IsUndefined()) y = "undefined";
    if (flags & sortflag::CaseInsensitive) {
        x = ToLowerAscii(x);
        y = ToLowerAscii(y);
    }
    const std::u16string u = ToUtf16(x), v = ToUtf16(y);
    return u < v ? -1 : (u > v ? 1 : 0);
}

// Sorts `items` with a comparer; returns the order as indices into the original list, or
// nothing when UNIQUESORT found equal items.
std::optional<std::vector<std::size_t>> SortOrder(
    const std::vector<Value>& items, const std::function<int(const Value&, const Value&)>& cmp,
    int flags) {
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    bool equal = false;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        int c = cmp(items[x], items[y]);
        if (c == 0) equal = true;
        if (flags & sortflag::Descending) c = -c;
        return c < 0;
    });
    if ((flags & sortflag::UniqueSort) && equal) return std::nullopt;
    return order;
}

Value FinishSort(Runtime& rt, Object* self, const std::vector<Value>& items,
                 const std::optional<std::vector<std::size_t>>& order, int flags) {
    if (!order) return Value(0.0);
    if (flags & sortflag::ReturnIndexedArray) {
        std::vector<Value> indices;
        for (std::size_t i : *order) indices.push_back(Value(static_cast<double>(i)));
        return Value(rt.NewArray(indices));
    }
    std::vector<Value> sorted;
    for (std::size_t i : *order) sorted.push_back(items[i]);
    Store(rt, self, sorted);
    return Value(self);
}

Value Sort(Runtime& rt, Object* self, Args& args) {
    if (!self) return {};
    const std::vector<Value> items = Items(rt, self);
    Object* comparer = nullptr;
    int flags = 0;
    if (!args.empty() && args[0].IsObject() && args[0].object->IsFunction()) {
        comparer = args[0].object;
        flags = rt.ToInt32(Arg(args, 1));
    } else if (!args.empty()) {
        flags = rt.ToInt32(args[0]);
    }
    std::function<int(const Value&, const Value&)> cmp;
    if (comparer) {
        cmp = [&](const Value& a, const Value& b) {
            Args pair{a, b};
            const double r = rt.ToNumber(rt.Call(Value(comparer), Value(), pair));
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        };
    } else {
        cmp = [&](const Value& a, const Value& b) { return Compare(rt, a, b, flags); };
    }
    return FinishSort(rt, self, items, SortOrder(items, cmp, flags), flags);
}

Value SortOn(Runtime& rt, Object* self, Args& args) {
    if (!self) return {};
    const std::vector<Value> items = Items(rt, self);
    std::vector<std::string> fields;
    std::vector<int> fieldFlags;
    if (Object* list = Arg(args, 0).AsObject(); list && list->Kind() == ObjectKind::Array) {
        for (const Value& v : Items(rt, list)) fields.push_back(rt.ToString(v));
    } else {
        fields.push_back(rt.ToString(Arg(args, 0)));
    }
    int flags = 0;
    if (Object* list = Arg(args, 1).AsObject(); list && list->Kind() == ObjectKind::Array) {
        for (const Value& v : Items(rt, list)) fieldFlags.push_back(rt.ToInt32(v));
    } else {
        flags = rt.ToInt32(Arg(args, 1));
    }
    auto cmp = [&](const Value& a, const Value& b) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const int fl = f < fieldFlags.size() ? fieldFlags[f] : flags;
            int c = Compare(rt, rt.GetMember(a, fields[f]), rt.GetMember(b, fields[f]), fl);
            if (f < fieldFlags.size() && (fl & sortflag::Descending)) c = -c;
            if (c) return c;
        }
        return 0;
    };
    return FinishSort(rt, self, items, SortOrder(items, cmp, flags), flags);
}

}  // namespace

void RegisterArray(Runtime& machine) {
    Object* proto = machine.arrayProto;
    machine.Method(proto, "push", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        std::size_t n = LengthOf(rt, self);
        for (const Value& v : args) rt.Set(self, std::to_string(n++), v);
        if (self->Kind() != ObjectKind::Array)
            rt.Set(self, "length", Value(static_cast<double>(n)));
        return Value(static_cast<double>(n));
    });
    machine.Method(proto, "pop", [](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        const std::size_t n = LengthOf(rt, self);
        if (n == 0) return {};
        Value last = Element(rt, self, n - 1);
        auto items = Items(rt, self);
        items.pop_back();
        Store(rt, self, items);
        return last;
    });
    machine.Method(proto, "shift", [](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        auto items = Items(rt, self);
        if (items.empty()) return {};
        Value first = items.front();
        items.erase(items.begin());
        Store(rt, self, items);
        return first;
    });
    machine.Method(proto, "unshift", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return {};
        auto items = Items(rt, self);
        items.insert(items.begin(), args.begin(), args.end());
        Store(rt, self, items);
        return Value(static_cast<double>(items.size()));
    });
    machine.Method(proto, "join", [](Runtime& rt, Object* self, Args& args) -> Value {
        const std::string sep = args.empty() || args[0].IsUndefined() ? "," : rt.ToString(args[0]);
        return Value(Join(rt, self, sep));
    });
    machine.Method(proto, "toString", [](Runtime& rt, Object* self, Args&) -> Value {
        return Value(Join(rt, self, ","));
    });
    machine.Method(proto, "reverse", [](Runtime& rt, Object* self, Args&) -> Value {
        if (!self) return {};
        auto items = Items(rt, self);
        std::reverse(items.begin(), items.end());
        Store(rt, self, items);
        return Value(self);
    });
    machine.Method(proto, "concat", [](Runtime& rt, Object* self, Args& args) -> Value {
        auto items = Items(rt, self);
        for (const Value& v : args) {
            if (Object* o = v.AsObject(); o && o->Kind() == ObjectKind::Array) {
                for (const Value& item : Items(rt, o)) items.push_back(item);
            } else {
                items.push_back(v);
            }
        }
        return Value(rt.NewArray(items));
    });
    machine.Method(proto, "slice", [](Runtime& rt, Object* self, Args& args) -> Value {
        const auto items = Items(rt, self);
        const double from = Index(rt, Arg(args, 0), items.size(), 0);
        const double to = Index(rt, Arg(args, 1), items.size(), static_cast<double>(items.size()));
        std::vector<Value> out;
        for (double i = from; i < to; ++i) out.push_back(items[static_cast<std::size_t>(i)]);
        return Value(rt.NewArray(out));
    });
    machine.Method(proto, "splice", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self || args.empty()) return {};
        auto items = Items(rt, self);
        const auto from = static_cast<std::size_t>(Index(rt, args[0], items.size(), 0));
        std::size_t count = items.size() - from;
        if (args.size() > 1) {
            const double c = rt.ToNumber(args[1]);
            count = std::isnan(c) || c < 0 ? 0 : std::min(count, static_cast<std::size_t>(c));
        }
        std::vector<Value> removed(items.begin() + static_cast<std::ptrdiff_t>(from),
                                   items.begin() + static_cast<std::ptrdiff_t>(from + count));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(from),
                    items.begin() + static_cast<std::ptrdiff_t>(from + count));
        if (args.size() > 2)
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(from), args.begin() + 2,
                         args.end());
        Store(rt, self, items);
        return Value(rt.NewArray(removed));
    });
    machine.Method(proto, "sort", Sort);
    machine.Method(proto, "sortOn", SortOn);

    auto make = [](Runtime& rt, Object*, Args& args) -> Value {
        if (args.size() == 1 && args[0].IsNumber()) {
            ArrayObject* a = rt.NewArray();
            const double n = args[0].number;
            if (n >= 0 && n < 4294967296.0) a->length = static_cast<std::size_t>(n);
            return Value(a);
        }
        return Value(rt.NewArray(args));
    };
    FunctionObject* ctor = machine.NewFunction(make, proto);
    ctor->construct = make;
    ctor->Define("CASEINSENSITIVE", Value(1.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("DESCENDING", Value(2.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("UNIQUESORT", Value(4.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("RETURNINDEXEDARRAY", Value(8.0),
                 flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    ctor->Define("NUMERIC", Value(16.0), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    machine.global->Define("Array", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
