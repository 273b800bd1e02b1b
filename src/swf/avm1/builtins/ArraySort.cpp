// Array sort and sortOn. The reference sorts with a plain quicksort that takes the first
// element of each range as the pivot and is not stable; a comparer function sees the calls in
// that order, and equal elements may change places, so the same algorithm is kept here.
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "swf/avm1/CaseMapping.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/builtins/ArrayElements.h"

namespace swf::avm1 {

namespace {

namespace sortflag {
constexpr int CaseInsensitive = 1, Descending = 2, UniqueSort = 4, ReturnIndexedArray = 8,
              Numeric = 16;
}

int Sign(double d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// -1, 0, 1 for two values under the sort flags (the direction aside). NUMERIC compares two
// numbers as numbers, NaN above all others; anything else compares as text.
int Compare(Runtime& rt, const Value& a, const Value& b, int flags) {
    if ((flags & sortflag::Numeric) && a.IsNumber() && b.IsNumber()) {
        const double x = a.number, y = b.number;
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
        return Sign(x - y);
    }
    std::u16string x = ToUtf16(a.IsUndefined() ? std::string("undefined") : rt.ToString(a));
    std::u16string y = ToUtf16(b.IsUndefined() ? std::string("undefined") : rt.ToString(b));
    if (flags & sortflag::CaseInsensitive) {
        x = ToLowerCase(std::move(x));
        y = ToLowerCase(std::move(y));
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

using Comparer = std::function<int(const Value&, const Value&)>;

// Sorts the indices `order` of `items`: the pivot is each range's first element and always
// the comparer's first operand, and the left part is done before the right one (ranges wait
// on a list of our own, so that no input runs the native stack deep). `equal` records
// whether any two elements compared equal. Every comparison counts against the budget.
void QuickSort(Runtime& rt, const std::vector<Value>& items, std::vector<std::size_t>& order,
               const Comparer& cmp, bool& equal) {
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> ranges;
    ranges.emplace_back(0, static_cast<std::ptrdiff_t>(order.size()) - 1);
    auto at = [&](std::ptrdiff_t k) -> std::size_t& { return order[static_cast<std::size_t>(k)]; };
    while (!ranges.empty()) {
        const auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (lo >= hi) continue;
        const Value& pivot = items[at(lo)];
        auto compare = [&](std::ptrdiff_t k) {
            rt.Spend();
            const int c = cmp(pivot, items[at(k)]);
            if (c == 0) equal = true;
            return c;
        };
        std::ptrdiff_t i = lo + 1, j = hi;
        for (;;) {
            while (i < j && compare(i) > 0) ++i;
            while (j > lo && compare(j) <= 0) --j;
            if (i >= j) break;
            std::swap(at(i), at(j));
        }
        std::swap(at(lo), at(j));
        ranges.emplace_back(j + 1, hi);
        ranges.emplace_back(lo, j - 1);
    }
}

// The sorted order as indices into `items`, or nothing when UNIQUESORT met equal elements.
std::optional<std::vector<std::size_t>> SortOrder(Runtime& rt, const std::vector<Value>& items,
                                                  const Comparer& cmp, int flags) {
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const bool descending = flags & sortflag::Descending;
    const Comparer directed = [&](const Value& a, const Value& b) {
        const int c = cmp(a, b);
        return descending ? -c : c;
    };
    bool equal = false;
    QuickSort(rt, items, order, directed, equal);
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
    StoreArrayItems(rt, self, sorted);
    return Value(self);
}

// What sortOn compares for one field: an object's own stored property (no prototype, no
// getter), or a primitive element itself.
Value Field(Runtime& rt, const Value& element, const std::string& name) {
    Object* o = element.AsObject();
    if (!o) return element;
    const Property* p = rt.FindVisible(o, name);
    return p ? p->value : Value();
}

}  // namespace

// sort(), sort(flags), sort(comparer[, flags]): any object stands as the comparer, and a
// number in second place overrides the flags; any other first argument sorts nothing.
Value SortArray(Runtime& rt, Object* self, Args& args) {
    if (!self) return {};
    Object* comparer = nullptr;
    int flags = 0;
    if (!args.empty()) {
        if (args[0].IsObject())
            comparer = args[0].object;
        else if (args[0].IsNumber())
            flags = rt.ToInt32(args[0]);
        else
            return {};
        if (args.size() > 1 && args[1].IsNumber()) flags = rt.ToInt32(args[1]);
    }
    const std::vector<Value> items = ArrayItems(rt, self);
    Comparer cmp;
    if (comparer) {
        cmp = [&](const Value& a, const Value& b) {
            Args pair{a, b};
            const double r = rt.ToNumber(rt.Call(Value(comparer), Value(), pair));
            return std::isnan(r) ? 0 : Sign(r);
        };
    } else {
        cmp = [&](const Value& a, const Value& b) { return Compare(rt, a, b, flags); };
    }
    return FinishSort(rt, self, items, SortOrder(rt, items, cmp, flags), flags);
}

// sortOn(field or fields[, flags or one flags per field]): a list of flags counts only when it
// has one entry per field, and its first entry then says UNIQUESORT and RETURNINDEXEDARRAY.
Value SortArrayOn(Runtime& rt, Object* self, Args& args) {
    if (!self || args.empty()) return {};
    std::vector<std::string> fields;
    if (Object* list = args[0].AsObject(); NativeAs<ArrayObject>(list)) {
        for (const Value& v : ArrayItems(rt, list)) fields.push_back(rt.ToString(v));
    } else {
        fields.push_back(rt.ToString(args[0]));
    }
    int flags = 0;
    std::vector<int> fieldFlags(fields.size(), 0);
    if (Object* list = Arg(args, 1).AsObject(); NativeAs<ArrayObject>(list)) {
        const std::vector<Value> given = ArrayItems(rt, list);
        if (given.size() == fields.size() && !given.empty()) {
            for (std::size_t f = 0; f < given.size(); ++f) fieldFlags[f] = rt.ToInt32(given[f]);
            flags = fieldFlags[0] & (sortflag::UniqueSort | sortflag::ReturnIndexedArray);
        }
    } else {
        flags = rt.ToInt32(Arg(args, 1));
        for (int& f : fieldFlags) f = flags;
    }
    const std::vector<Value> items = ArrayItems(rt, self);
    auto cmp = [&](const Value& a, const Value& b) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            int c = Compare(rt, Field(rt, a, fields[f]), Field(rt, b, fields[f]), fieldFlags[f]);
            if (fieldFlags[f] & sortflag::Descending) c = -c;
            if (c) return c;
        }
        return 0;
    };
    return FinishSort(rt, self, items, SortOrder(rt, items, cmp, flags & ~sortflag::Descending),
                      flags);
}

}  // namespace swf::avm1
