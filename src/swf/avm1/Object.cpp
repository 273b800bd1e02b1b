/*
 * Keeps an object's own properties in insertion order in props_, with index_ mapping each key to
 * its slot; every set, delete and move updates both together. Array length works through the
 * OnOwnSet, GetSpecial and SetSpecial hooks: writing an index name grows the length, reading
 * "length" reports it, and writing a valid "length" deletes the elements at or past it. A plain
 * Object whose native is a separate ArrayObject uses that array's length in the same way. Boxed
 * strings get a fixed length, and super objects find their home prototype by its depth in the
 * chain.
 */
#include "swf/avm1/Object.h"

#include <optional>

#include "swf/avm1/CaseMapping.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

// Caseless objects fold keys with CaselessKey, so "Foo" and "foo" share one slot.
std::string Object::Key(std::string_view name) const {
    return caseless_ ? CaselessKey(name) : std::string(name);
}

Property* Object::FindOwn(std::string_view name) {
    const auto it = index_.find(Key(name));
    return it == index_.end() ? nullptr : &props_[it->second];
}

const Property* Object::FindOwn(std::string_view name) const {
    const auto it = index_.find(Key(name));
    return it == index_.end() ? nullptr : &props_[it->second];
}

// An existing property keeps its position and flags but loses any getter and setter. OnOwnSet runs
// after the value is stored, and that is what grows a bound array's length.
Property& Object::SetOwn(std::string_view name, Value value) {
    std::string key = Key(name);
    const auto it = index_.find(key);
    Property* p;
    if (it != index_.end()) {
        p = &props_[it->second];
    } else {
        index_.emplace(std::move(key), props_.size());
        // The name is stored as first written, so a later set in another case keeps this spelling.
        props_.push_back(Property{std::string(name), {}, nullptr, nullptr, 0});
        p = &props_.back();
    }
    p->value = std::move(value);
    p->getter = p->setter = nullptr;
    OnOwnSet(name, p->value);
    return *p;
}

Property& Object::Define(std::string_view name, Value value, std::uint16_t flags) {
    Property& p = SetOwn(name, std::move(value));
    p.flags = flags;
    return p;
}

bool Object::DeleteOwn(std::string_view name) {
    const auto it = index_.find(Key(name));
    if (it == index_.end() || (props_[it->second].flags & flag::DontDelete)) return false;
    const std::size_t at = it->second;
    index_.erase(it);
    props_.erase(props_.begin() + static_cast<std::ptrdiff_t>(at));
    // index_ holds positions into props_, so each slot after the erased one moves down by one.
    // Without this, later lookups would reach the wrong property.
    for (auto& [key, pos] : index_)
        if (pos > at) --pos;
    return true;
}

void Object::MoveToEnd(std::string_view name) {
    const auto it = index_.find(Key(name));
    // Does nothing for a missing name or one already last. For example, a,b,c with "a" moved
    // becomes b,c,a.
    if (it == index_.end() || it->second + 1 == props_.size()) return;
    const std::size_t at = it->second;
    Property moved = std::move(props_[at]);
    props_.erase(props_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [key, pos] : index_)
        if (pos > at) --pos;
    // it is still valid here, because only mapped positions changed and no key was inserted or
    // erased.
    it->second = props_.size();
    props_.push_back(std::move(moved));
}

std::vector<std::string> Object::OwnKeys(bool enumerableOnly) const {
    std::vector<std::string> keys;
    keys.reserve(props_.size());
    for (const Property& p : props_)
        if (!enumerableOnly || !(p.flags & flag::DontEnum)) keys.push_back(p.name);
    return keys;
}

// Only a canonical decimal index passes: "0" and "12" do, but "", "012", "+1" and "1a" do not.
// "4294967295" is rejected and "4294967294" is accepted.
bool ArrayIndex(std::string_view name, std::size_t& index) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return false;
    std::size_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n >= 0xFFFFFFFFu) return false;
    index = n;
    return true;
}

namespace {

// The array length an element written at `name` makes.
void CountElement(std::string_view name, std::size_t& length) {
    std::size_t index = 0;
    // With length 3, writing "7" makes the length 8, while writing "1" leaves it at 3.
    if (ArrayIndex(name, index) && index >= length) length = index + 1;
}

// The array's length read as a property.
bool ReadLength(std::string_view name, std::size_t length, Value& out) {
    if (name != "length") return false;
    out = Value(static_cast<double>(length));
    return true;
}

// A length written to an array, taken only when it is a valid one.
std::optional<std::size_t> WrittenLength(Runtime& rt, const Value& v) {
    const double n = rt.ToNumber(v);
    // NaN fails both tests and is ignored. Fractions are truncated, so 2.7 gives 2.
    if (n >= 0 && n < 4294967296.0) return static_cast<std::size_t>(n);
    return std::nullopt;
}

ArrayObject* BoundArray(Object& o) {
    return o.native && o.native != &o ? dynamic_cast<ArrayObject*>(o.native) : nullptr;
}

}  // namespace

void Object::CutElements(std::size_t n, std::size_t& length) {
    if (n < length) {
        // The keys are copied first because DeleteOwn changes props_. With "0" to "4" and n=2,
        // "2", "3" and "4" go. When the array grows, only the length changes.
        for (const std::string& key : OwnKeys(false)) {
            std::size_t index = 0;
            if (ArrayIndex(key, index) && index >= n) DeleteOwn(key);
        }
    }
    length = n;
}

void Object::OnOwnSet(std::string_view name, const Value&) {
    if (ArrayObject* a = BoundArray(*this)) CountElement(name, a->length);
}

bool Object::GetSpecial(Runtime&, std::string_view name, Value& out) {
    const ArrayObject* a = BoundArray(*this);
    return a && ReadLength(name, a->length, out);
}

bool Object::SetSpecial(Runtime& rt, std::string_view name, const Value& v) {
    ArrayObject* a = BoundArray(*this);
    if (!a || name != "length") return false;
    if (const auto n = WrittenLength(rt, v)) CutElements(*n, a->length);
    return true;
}

void ArrayObject::OnOwnSet(std::string_view name, const Value&) {
    CountElement(name, length);
}

bool ArrayObject::GetSpecial(Runtime&, std::string_view name, Value& out) {
    return ReadLength(name, length, out);
}

bool ArrayObject::SetSpecial(Runtime& rt, std::string_view name, const Value& v) {
    if (name != "length") return false;
    if (const auto n = WrittenLength(rt, v)) SetLength(*n);
    return true;
}

void ArrayObject::SetLength(std::size_t n) {
    CutElements(n, length);
}

BoxedObject::BoxedObject(Object* prototype, bool caseless, Value v)
    : Object(prototype, caseless), primitive(std::move(v)) {
    // The length counts UTF-16 units and can be neither enumerated nor deleted.
    if (primitive.type == Type::String)
        Define("length", Value(static_cast<double>(Utf16Length(primitive.string))),
               flag::DontEnum | flag::DontDelete);
}

SuperObject::SuperObject(Object* home, bool caseless, Object* thisObject)
    : Object(home ? home->proto : nullptr, caseless), self(thisObject), home_(home) {
    // The search records how many proto steps from self reach home, where 1 means self->proto. It
    // gives up after kMaxCallDepth steps and leaves depth_ unset.
    int depth = 1;
    for (Object* o = self ? self->proto : nullptr; o && depth < Runtime::kMaxCallDepth;
         o = o->proto, ++depth) {
        if (o == home) {
            depth_ = depth;
            break;
        }
    }
}

Object* SuperObject::Home() {
    // Walks the chain from self again by the recorded depth, so home and proto follow prototypes
    // that changed after construction. With no recorded depth, the constructor's home stays.
    if (depth_ > 0) {
        Object* o = self;
        for (int i = 0; i < depth_ && o; ++i) o = o->proto;
        home_ = o;
        proto = o ? o->proto : nullptr;
    }
    return home_;
}

}  // namespace swf::avm1
