#include "swf/avm1/Runtime.h"

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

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

Object* Runtime::NewObject() {
    return Make<Object>(objectProto, Caseless());
}

ArrayObject* Runtime::NewArray(const std::vector<Value>& items) {
    auto* a = Make<ArrayObject>(arrayProto, Caseless());
    for (std::size_t i = 0; i < items.size(); ++i) a->SetOwn(std::to_string(i), items[i]);
    a->length = items.size();
    return a;
}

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

Property* Runtime::Lookup(Object* object, std::string_view name, Object** owner) {
    int depth = 0;
    for (Object* o = object; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        if (Property* p = o->FindOwn(name)) {
            if (owner) *owner = o;
            return p;
        }
    }
    return nullptr;
}

Value Runtime::Get(Object* object, std::string_view name) {
    if (!object) return {};
    if (name == "__proto__") return object->proto ? Value(object->proto) : Value();
    int depth = 0;
    for (Object* o = object; o && depth < kMaxCallDepth; o = o->proto, ++depth) {
        if (Property* p = o->FindOwn(name)) {
            if (!p->IsAccessor()) return p->value;
            Object* getter = p->getter;
            Args none;
            return Call(Value(getter), Value(object), none);
        }
        Value special;
        if (o->GetSpecial(*this, name, special)) return special;
    }
    return {};
}

Value Runtime::GetMember(const Value& base, std::string_view name) {
    switch (base.type) {
        case Type::Object:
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

void Runtime::Set(Object* object, std::string_view name, Value value) {
    if (!object) return;
    if (name == "__proto__") {
        object->proto = value.AsObject();
        return;
    }
    if (!object->watchers.empty()) {
        const auto it = object->watchers.find(Caseless() ? ToLowerAscii(name) : std::string(name));
        if (it != object->watchers.end() && it->second.first) {
            auto [callback, data] = it->second;
            object->watchers.erase(it);  // a watcher does not see its own writes
            Args args{Value(std::string(name)), Get(object, name), value, data};
            value = Call(Value(callback), Value(object), args);
            object->watchers.emplace(Caseless() ? ToLowerAscii(name) : std::string(name),
                                     std::make_pair(callback, data));
        }
    }
    if (object->SetSpecial(*this, name, value)) return;
    Object* owner = nullptr;
    if (Property* p = Lookup(object, name, &owner)) {
        if (p->IsAccessor()) {
            if (Object* setter = p->setter) {
                Args args{value};
                Call(Value(setter), Value(object), args);
            }
            return;
        }
        if (owner == object) {
            if (p->flags & flag::ReadOnly) return;
            p->value = std::move(value);
            object->OnOwnSet(name, p->value);
            return;
        }
    }
    object->SetOwn(name, std::move(value));
}

bool Runtime::Has(Object* object, std::string_view name) {
    Value special;
    for (Object* o = object; o; o = o->proto) {
        if (o->FindOwn(name)) return true;
        if (o->GetSpecial(*this, name, special)) return true;
    }
    return false;
}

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

struct DepthGuard {
    explicit DepthGuard(Runtime& rt) : rt_(rt) {
        if (rt_.callDepth >= rt_.maxCallDepth) throw ScriptAbort{"the script recursed too deeply"};
        ++rt_.callDepth;
    }
    ~DepthGuard() { --rt_.callDepth; }
    Runtime& rt_;
};

}  // namespace

Value Runtime::Call(const Value& function, const Value& self, Args& args) {
    Object* f = function.AsObject();
    if (!f || !f->IsFunction()) return {};
    auto* fn = static_cast<FunctionObject*>(f);
    DepthGuard guard(*this);
    Object* selfObject =
        self.IsObject() ? self.object : (self.IsNullish() ? nullptr : ToObject(self));
    if (fn->script) return RunFunction(*fn, *fn->script, selfObject, args, nullptr);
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
        return fn->construct(*this, nullptr, args);
    }
    Object* object = NewObject();
    const Value proto = Get(c, "prototype");
    object->proto = proto.AsObject();
    object->Define("__constructor__", constructor, flag::DontEnum);
    if (version_ < 7) object->Define("constructor", constructor, flag::DontEnum);
    Call(constructor, Value(object), args);
    return Value(object);
}

double Runtime::Random() {
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    const std::uint64_t bits = randomState_ * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace swf::avm1
