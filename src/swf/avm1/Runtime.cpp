/*
 * Sets up a movie's script machine, makes its objects on the heap, and carries out property
 * access, calls and construction along prototype chains. Get walks the chain to the first visible
 * property or kind-computed value and hands accessors to CallGetter. Set runs any watcher, then
 * Store, which tries clip-like special properties, then setters, then own properties. Call handles
 * super, script and native functions under a depth guard. Construct picks the instance, links its
 * prototype and constructor, then runs the constructor on it. Every chain walk stops after
 * kMaxCallDepth links, so a __proto__ cycle ends instead of looping.
 */
#include "swf/avm1/Runtime.h"

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

// The root prototype, Function's prototype and _global exist before RegisterBuiltins runs, so the
// built-ins can hang their classes on them.
Runtime::Runtime(std::uint8_t version) : version_(version) {
    objectProto = Make<Object>(nullptr, Caseless());
    functionProto = Make<Object>(objectProto, Caseless());
    // _global inherits nothing: compared or converted, it is as undefined.
    global = Make<Object>(nullptr, Caseless());
    RegisterBuiltins(*this);
}

Runtime::~Runtime() = default;

void Runtime::Warn(const std::string& message) {
    if (warn) warn(message);
}

// Counts only while a trace sink is set: calls one to 100 print their message, call 101 prints the
// limit line once, and later calls print nothing.
void Runtime::PlayerWarning(const std::string& message) {
    constexpr int kLimit = 100;
    if (!trace || playerWarnings_ > kLimit) return;
    trace(++playerWarnings_ <= kLimit ? "Warning: " + message
                                      : "Warning: Reached warning limit of 100");
}

Object* Runtime::NewObject() {
    return Make<Object>(objectProto, Caseless());
}

// Items become own properties "0", "1", ...; length is then set to the item count directly.
ArrayObject* Runtime::NewArray(const std::vector<Value>& items) {
    auto* a = Make<ArrayObject>(arrayProto, Caseless());
    for (std::size_t i = 0; i < items.size(); ++i) a->SetOwn(std::to_string(i), items[i]);
    a->length = items.size();
    return a;
}

// The two-way link is hidden from for..in; `prototype` also resists delete, while `constructor`
// can be deleted.
FunctionObject* Runtime::NewFunction(NativeFunction fn, Object* prototypeObject) {
    auto* f = Make<FunctionObject>(functionProto, Caseless());
    f->native = std::move(fn);
    if (prototypeObject) {
        f->Define("prototype", prototypeObject, flag::DontEnum | flag::DontDelete);
        prototypeObject->Define("constructor", f, flag::DontEnum);
    }
    return f;
}

FunctionObject* Runtime::Method(Object* target, std::string_view name, NativeFunction fn) {
    FunctionObject* f = NewFunction(std::move(fn));
    target->Define(name, f, flag::DontEnum | flag::DontDelete);
    return f;
}

// Skips properties this version cannot see, so an inherited one of the same name shows through;
// unlike Get it neither calls getters nor asks kinds for computed properties.
Property* Runtime::Lookup(Object* object, std::string_view name, Object** owner) {
    int depth = 0;
    for (Object* o = object; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        if (Property* p = FindVisible(o, name)) {
            if (owner) *owner = o;
            return p;
        }
    }
    return nullptr;
}

Value Runtime::Get(Object* object, std::string_view name) {
    if (!object) return {};
    // Set keeps whatever was written to __proto__ in a hidden own property, so writing 5 reads
    // back 5 even though the link itself became no object.
    if (name == "__proto__") {
        // A declared __proto__ holds what was last written to it; the prototype itself is
        // only ever an object.
        if (const Property* own = object->FindOwn(name); own && !own->value.IsObject())
            return own->value;
        // super stands for the prototype it reads from, so its own __proto__ is one above.
        Object* p = object->proto;
        if (p && object->Kind() == ObjectKind::Super) p = p->proto;
        return p ? Value(p) : Value();
    }
    int depth = 0;
    // At each link a stored property wins over one the kind computes; a getter found on a
    // prototype still runs with the original object as `this`.
    for (Object* o = object; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        if (Property* p = FindVisible(o, name)) {
            if (!p->IsAccessor()) return p->value;
            return CallGetter(object, o, name);
        }
        Value special;
        if (o->GetSpecial(*this, name, special)) return special;
    }
    return {};
}

Value Runtime::GetMember(const Value& base, std::string_view name) {
    switch (base.type) {
        case Type::Object:
            // __resolve is asked only when nothing along the chain has the name. Primitives read
            // from their class prototype without being boxed, and a string's length counts UTF-16
            // units.
            if (name != "__proto__" && !Has(base.object, name)) return Resolve(base.object, name);
            return Get(base.object, name);
        case Type::String:
            if (name == "length") return Value(static_cast<double>(Utf16Length(base.string)));
            return Get(stringProto, name);
        case Type::Number:
            return Get(numberProto, name);
        case Type::Boolean:
            return Get(booleanProto, name);
        default:
            return {};
    }
}

// An empty name is ignored. A read-only own __proto__ blocks both the link and the stored value.
void Runtime::Set(Object* object, std::string_view name, Value value) {
    if (!object || name.empty()) return;
    if (name == "__proto__") {
        Property* own = object->FindOwn(name);
        if (own && (own->flags & flag::ReadOnly)) return;
        object->proto = value.AsObject();
        // Kept as a member, hidden, so that a value other than an object reads back.
        if (!own) own = &object->Define(name, Value(), flag::DontEnum);
        own->value = std::move(value);
        return;
    }
    // The watcher's return value is what gets stored, so a watcher can replace or veto the written
    // value.
    if (!object->watchers.empty()) {
        try {
            value = CallWatcher(object, name, std::move(value));
        } catch (const ScriptThrow&) {
            // A watcher that throws leaves the property undefined.
            Store(object, name, Value());
            throw;
        }
    }
    Store(object, name, std::move(value));
}

// A setter found on a prototype runs on this object and creates no own property. A read-only
// inherited plain property does not block the write: the object gets its own property through
// SetOwn. Only a write to an existing own plain property notifies OnOwnSet.
void Runtime::Store(Object* object, std::string_view name, Value value) {
    if (object->SetSpecial(*this, name, value)) return;
    Object* owner = nullptr;
    Property* p = Lookup(object, name, &owner);
    if (p && p->IsAccessor()) {
        // The setter runs first; an own property then keeps the value as its stored one.
        if (p->setter) CallSetter(object, owner, name, value);
        if (owner != object) return;
        p = FindVisible(object, name);
        if (p && !(p->flags & flag::ReadOnly)) p->value = std::move(value);
        return;
    }
    if (p && owner == object) {
        if (p->flags & flag::ReadOnly) return;
        p->value = std::move(value);
        object->OnOwnSet(name, p->value);
        return;
    }
    object->SetOwn(name, std::move(value));
}

// Same walk as Get, minus the __proto__ case and without running getters or __resolve.
bool Runtime::Has(Object* object, std::string_view name) {
    Value special;
    int depth = 0;
    for (Object* o = object; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        if (FindVisible(o, name)) return true;
        if (o->GetSpecial(*this, name, special)) return true;
    }
    return false;
}

// The object itself is never compared, only its prototypes, each with the interfaces it lists. The
// prototype is read through Get, so a getter on `prototype` takes part.
bool Runtime::InstanceOf(Object* object, Object* constructor) {
    if (!object || !constructor) return false;
    const Value protoValue = Get(constructor, "prototype");
    Object* proto = protoValue.AsObject();
    if (!proto) return false;
    int depth = 0;
    for (Object* o = object->proto; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        if (o == proto) return true;
        for (Object* i : o->interfaces)
            if (i == proto) return true;
    }
    return false;
}

namespace {

// Throws before counting, so an abandoned call leaves callDepth as it was; maxCallDepth can be
// lowered apart from kMaxCallDepth.
struct DepthGuard {
    explicit DepthGuard(Runtime& rt) : rt_(rt) {
        if (rt_.callDepth >= rt_.maxCallDepth) throw ScriptAbort{"the script recursed too deeply"};
        ++rt_.callDepth;
    }
    ~DepthGuard() { --rt_.callDepth; }
    Runtime& rt_;
};

// The nearest built-in class along a prototype chain whose instances are objects of their own
// kind made at once (XML nodes, bitmaps, filters). Object is not one: a prototype made by `new
// Object()` names it as its constructor in SWF 6 and older. Nor are the classes that make an
// existing object their kind: their instances stay plain until the constructor runs on them.
FunctionObject* NativeBase(Runtime& rt, Object* proto) {
    // Object's own constructor, looked up once, is skipped wherever a prototype names it; the walk
    // stops at Object.prototype itself.
    const Property* object = rt.objectProto->FindOwn("constructor");
    for (int depth = 0; proto && proto != rt.objectProto && depth < Runtime::kMaxCallDepth;
         proto = proto->proto, ++depth) {
        const Property* p = proto->FindOwn("constructor");
        Object* f = p ? p->value.AsObject() : nullptr;
        if (f && object && f == object->value.AsObject()) continue;
        if (f && f->IsFunction() && static_cast<FunctionObject*>(f)->construct)
            return static_cast<FunctionObject*>(f)->constructsExisting
                       ? nullptr
                       : static_cast<FunctionObject*>(f);
    }
    return nullptr;
}

}  // namespace

// For super(...), the next `home` is base's prototype, so a super() inside the called constructor
// reaches one class further up.
Value Runtime::Call(const Value& function, const Value& self, Args& args, Object* home) {
    Object* f = function.AsObject();
    if (f && f->Kind() == ObjectKind::Super) {
        // super(...): the constructor of the class above, on the same object.
        auto* super = static_cast<SuperObject*>(f);
        Object* base = super->Home();
        const Value constructor = Get(base, "__constructor__");
        if (auto* native = static_cast<FunctionObject*>(constructor.AsObject());
            native && native->IsFunction() && native->constructsExisting) {
            DepthGuard guard(*this);
            return native->construct(*this, super->self, args);
        }
        return Call(constructor, Value(super->self), args, base ? base->proto : nullptr);
    }
    if (!f || !f->IsFunction()) return {};
    auto* fn = static_cast<FunctionObject*>(f);
    DepthGuard guard(*this);
    // Primitives are boxed as `this`; undefined and null give no `this` at all.
    Object* selfObject =
        self.IsObject() ? self.object : (self.IsNullish() ? nullptr : ToObject(self));
    // A function with script code runs it even if a native callback is also set.
    if (fn->script) return RunFunction(*fn, *fn->script, selfObject, args, nullptr, home);
    if (fn->native) return fn->native(*this, selfObject, args);
    return {};
}

Value Runtime::CallMethod(const Value& base, std::string_view name, Args args) {
    const Value f = GetMember(base, name);
    return Call(f, base, args);
}

Value Runtime::Construct(const Value& constructor, Args& args) {
    Object* c = constructor.AsObject();
    if (!c || !c->IsFunction()) return {};
    auto* fn = static_cast<FunctionObject*>(c);
    if (fn->construct) {
        DepthGuard guard(*this);
        // These built-ins make the whole instance themselves, so no prototype is linked here and
        // no script constructor runs.
        return fn->construct(*this, nullptr, args);
    }
    const Value proto = Get(c, "prototype");
    // A class built on such a built-in gets an instance of the built-in's kind, which its
    // super() call then sets up.
    Object* object = nullptr;
    if (FunctionObject* base = NativeBase(*this, proto.AsObject())) {
        DepthGuard guard(*this);
        Args none;
        object = base->construct(*this, nullptr, none).AsObject();
    }
    // A plain object is the fallback both when no built-in base exists and when its constructor
    // returns no object.
    if (!object) object = NewObject();
    object->proto = proto.AsObject();
    object->Define("__constructor__", constructor, flag::DontEnum);
    // Both links stay hidden from for..in; SWF 7 and later only get __constructor__.
    if (version_ < 7) object->Define("constructor", constructor, flag::DontEnum);
    // The constructor's return value is dropped: `new` always yields the object made here.
    Call(constructor, Value(object), args);
    return Value(object);
}

double Runtime::Random() {
    // Xorshift64* from a fixed seed: the same sequence on every run; the top 53 bits scaled by
    // 2^-53 give a value in [0, 1).
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    const std::uint64_t bits = randomState_ * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace swf::avm1
