// What a property access can run besides reading and writing a value: version-hidden
// properties, __resolve, and the getters, setters and watchers of addProperty and watch with
// the reference's limits on how deep they nest.
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

class PropertyCallGuard {
  public:
    PropertyCallGuard(Runtime& rt, const Object* object, std::string_view name)
        : calls_(rt.propertyCalls_),
          key_(object, rt.Caseless() ? ToLowerAscii(name) : std::string(name)) {
        // Movies before SWF 7 never re-enter a property's own code: inside it, the property
        // is a plain stored value.
        const int limit = rt.Version() >= 7 ? 65 : 1;
        int& count = calls_[key_];
        entered_ = count < limit;
        if (entered_) ++count;
    }
    ~PropertyCallGuard() {
        const auto it = calls_.find(key_);
        if (it == calls_.end()) return;
        if (entered_) --it->second;
        if (it->second == 0) calls_.erase(it);
    }
    PropertyCallGuard(const PropertyCallGuard&) = delete;
    PropertyCallGuard& operator=(const PropertyCallGuard&) = delete;
    bool Entered() const { return entered_; }

  private:
    std::map<std::pair<const Object*, std::string>, int>& calls_;
    std::pair<const Object*, std::string> key_;
    bool entered_ = false;
};

bool Runtime::Visible(const Property& p) const {
    const std::uint16_t f = p.flags;
    const int v = version_;
    return !(((f & flag::OnlyFrom6) && v < 6) || ((f & flag::HiddenIn6) && v == 6) ||
             ((f & flag::OnlyFrom7) && v < 7) || ((f & flag::OnlyFrom8) && v < 8) ||
             ((f & flag::OnlyFrom9) && v < 9) || ((f & flag::OnlyFrom10) && v < 10));
}

Property* Runtime::FindVisible(Object* object, std::string_view name) {
    Property* p = object ? object->FindOwn(name) : nullptr;
    return p && Visible(*p) ? p : nullptr;
}

Value Runtime::Resolve(Object* object, std::string_view name) {
    int depth = 0;
    for (Object* o = object; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        const Property* p = FindVisible(o, "__resolve");
        if (!p) continue;
        // Only a stored object counts (a getter does not make a resolver); a primitive or a
        // clip there is passed over.
        Object* resolver = p->value.AsObject();
        if (!resolver || resolver->Kind() == ObjectKind::Clip) continue;
        Args args{Value(std::string(name))};
        return Call(Value(resolver), Value(object), args);
    }
    return {};
}

Value Runtime::CallGetter(Object* self, Object* owner, std::string_view name) {
    if (self->Kind() == ObjectKind::Super) self = static_cast<SuperObject*>(self)->self;
    Property* p = FindVisible(owner, name);
    if (!p) return {};
    PropertyCallGuard guard(*this, owner, name);
    if (!guard.Entered() || !p->getter) return p->value;
    Object* getter = p->getter;
    Args none;
    return Call(Value(getter), Value(self), none, owner);
}

void Runtime::CallSetter(Object* self, Object* owner, std::string_view name, const Value& value) {
    Property* p = FindVisible(owner, name);
    if (!p || !p->setter) return;
    PropertyCallGuard guard(*this, owner, name);
    if (!guard.Entered()) return;
    Object* setter = p->setter;
    Args args{value};
    Call(Value(setter), Value(self), args, owner);
}

Value Runtime::CallWatcher(Object* object, std::string_view name, Value value) {
    const auto it = object->watchers.find(Caseless() ? ToLowerAscii(name) : std::string(name));
    if (it == object->watchers.end() || !it->second.first) return value;
    const auto [callback, data] = it->second;
    PropertyCallGuard guard(*this, object, name);
    if (!guard.Entered()) return value;
    // The watcher sees the stored value, never what a getter would give; an inherited one
    // when the object has none of its own.
    const Property* p = Lookup(object, name);
    Args args{Value(std::string(name)), p ? p->value : Value(), std::move(value), data};
    return Call(Value(callback), Value(object), args);
}

}  // namespace swf::avm1
