#include "swf/avm1/Functions.h"

#include <cmath>
#include <unordered_set>

#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

// super inside a method: calling it runs the parent class's constructor, its methods are the
// parent prototype's, and either runs on the same `this`.
class SuperObject : public Object {
  public:
    SuperObject(Object* base, bool caseless, Object* thisObject, Object* parentConstructor)
        : Object(base, caseless), self(thisObject), constructor(parentConstructor) {}
    ObjectKind Kind() const override { return ObjectKind::Other; }
    Object* self;
    Object* constructor;
};

namespace f2 {
constexpr std::uint16_t PreloadThis = 0x01, SuppressThis = 0x02, PreloadArguments = 0x04,
                        SuppressArguments = 0x08, PreloadSuper = 0x10, SuppressSuper = 0x20,
                        PreloadRoot = 0x40, PreloadParent = 0x80, PreloadGlobal = 0x100;
}

Object* MakeSuper(Runtime& rt, Object* self) {
    if (!self || !self->proto) return nullptr;
    Object* home = self->proto;
    Object* constructor = rt.Get(home, "__constructor__").AsObject();
    return rt.Make<SuperObject>(home->proto, rt.Caseless(), self, constructor);
}

}  // namespace

Args PopArgs(Activation& act) {
    double count = act.rt.ToNumber(act.Pop());
    Args args;
    if (!(count > 0)) return args;
    count = std::min(count, static_cast<double>(act.stack.size()));
    args.reserve(static_cast<std::size_t>(count));
    for (; count >= 1; --count) args.push_back(act.Pop());
    return args;
}

Value CallMethodValue(Activation& act, const Value& object, const Value& name, Args& args) {
    Runtime& rt = act.rt;
    const bool bare = name.IsUndefined() || (name.IsString() && name.string.empty());
    if (Object* o = object.AsObject(); o && o->Kind() == ObjectKind::Other) {
        if (auto* super = dynamic_cast<SuperObject*>(o)) {
            if (bare) return rt.Call(Value(super->constructor), Value(super->self), args);
            const Value method = rt.Get(super->proto, rt.ToString(name));
            return rt.Call(method, Value(super->self), args);
        }
    }
    if (bare) return rt.Call(object, Value(), args);
    const Value method = rt.GetMember(object, rt.ToString(name));
    return rt.Call(method, object, args);
}

void PushKeys(Activation& act, Object* object) {
    act.Push(Value::Null());
    if (!object) return;
    std::vector<std::vector<std::string>> levels;
    std::unordered_set<std::string> seen;
    int depth = 0;
    for (Object* o = object; o && depth < Runtime::kMaxCallDepth; o = o->proto, ++depth) {
        levels.emplace_back();
        const auto& props = o->Properties();
        for (auto it = props.rbegin(); it != props.rend(); ++it) {
            const std::string key = act.rt.Caseless() ? ToLowerAscii(it->name) : it->name;
            if (!seen.insert(key).second) continue;
            if (!(it->flags & flag::DontEnum)) levels.back().push_back(it->name);
        }
    }
    // The names come off the stack in the order the loop sees them: pushed last, read first.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        for (auto k = level->rbegin(); k != level->rend(); ++k) act.Push(Value(*k));
}

void SetTarget(Activation& act, ClipObject* clip, bool named) {
    if (!named) clip = act.baseTarget;
    act.target = clip;
    Object* scopeObject = clip ? static_cast<Object*>(clip) : static_cast<Object*>(act.baseTarget);
    if (!scopeObject) return;
    if (act.scope && act.scope->kind == Scope::Kind::Target)
        act.scope =
            std::make_shared<Scope>(Scope{Scope::Kind::Target, scopeObject, act.scope->parent});
    else
        act.scope = std::make_shared<Scope>(Scope{Scope::Kind::Target, scopeObject, act.scope});
}

void CallFrame(Activation& act, const Value& frame) {
    Runtime& rt = act.rt;
    if (!act.target || !rt.host || act.target->Removed()) return;
    const auto called = FrameFromValue(act, frame);
    if (!called) return;
    for (const Code& code : rt.host->FrameCode(*called->clip, called->frame))
        rt.RunFrameCode(code, called->clip);
}

void Runtime::RunFrameCode(const Code& code, ClipObject* clip) {
    if (!code.bytes) return;
    Activation act(*this, code);
    act.registers.resize(4);
    act.version = code.version;
    act.self = clip;
    act.target = clip;
    act.baseTarget = clip;
    auto globalScope = std::make_shared<Scope>(Scope{Scope::Kind::Global, global, nullptr});
    act.scope =
        clip ? std::make_shared<Scope>(Scope{Scope::Kind::Target, clip, globalScope}) : globalScope;
    // Frame code is one level of the recursion limit, as a function call is.
    struct DepthLevel {
        int& depth;
        ~DepthLevel() { --depth; }
    } level{++callDepth};
    Execute(act);
}

Value Runtime::RunFunction(FunctionObject& fn, const ScriptFunction& s, Object* self, Args& args,
                           ClipObject* target) {
    if (!target)
        target = s.target && s.target->Kind() == ObjectKind::Clip
                     ? static_cast<ClipObject*>(s.target)
                     : root;
    Activation act(*this, s.body);
    act.constants = s.constants;
    // A bare call runs on the timeline that defined the function.
    if (!self) self = target;
    act.version = s.body.version;
    act.self = self;
    act.target = target;
    act.baseTarget = target;
    act.callee = &fn;
    Object* locals = Make<Object>(nullptr, Caseless());
    act.scope = std::make_shared<Scope>(Scope{Scope::Kind::Local, locals, s.scope});
    if (!s.scope) {
        auto g = std::make_shared<Scope>(Scope{Scope::Kind::Global, global, nullptr});
        act.scope->parent =
            target ? std::make_shared<Scope>(Scope{Scope::Kind::Target, target, g}) : g;
    }
    auto makeArguments = [&] {
        ArrayObject* a = NewArray(args);
        a->Define("callee", Value(static_cast<Object*>(&fn)), flag::DontEnum);
        return a;
    };
    if (s.isFunction2) {
        // Code may use registers past the count it declared; the reference lets it.
        act.registers.resize(256);
        std::size_t r = 1;
        auto preload = [&](const Value& v) {
            if (r < act.registers.size()) act.registers[r] = v;
            ++r;
        };
        if (s.flags & f2::PreloadThis) preload(self ? Value(self) : Value());
        if (s.flags & f2::PreloadArguments)
            preload(Value(makeArguments()));
        else if (!(s.flags & f2::SuppressArguments))
            locals->Define("arguments", Value(makeArguments()), 0);
        if (s.flags & f2::PreloadSuper)
            preload(Value(MakeSuper(*this, self)));
        else if (!(s.flags & f2::SuppressSuper))
            locals->Define("super", Value(MakeSuper(*this, self)), 0);
        if (s.flags & f2::PreloadRoot) preload(Value(static_cast<Object*>(root)));
        if (s.flags & f2::PreloadParent)
            preload(target && target->parent ? Value(static_cast<Object*>(target->parent))
                                             : Value());
        if (s.flags & f2::PreloadGlobal) preload(Value(global));
        if (s.flags & f2::SuppressThis) act.self = nullptr;
        for (std::size_t i = 0; i < s.params.size(); ++i) {
            Value v = i < args.size() ? args[i] : Value();
            const std::uint8_t reg = s.params[i].first;
            if (reg != 0 && reg < act.registers.size())
                act.registers[reg] = std::move(v);
            else if (reg == 0)
                locals->Define(s.params[i].second, std::move(v), 0);
        }
    } else {
        act.registers.resize(4);
        locals->Define("arguments", Value(makeArguments()), 0);
        locals->Define("super", Value(MakeSuper(*this, self)), 0);
        for (std::size_t i = 0; i < s.params.size(); ++i)
            locals->Define(s.params[i].second, i < args.size() ? args[i] : Value(), 0);
    }
    return Execute(act);
}

}  // namespace swf::avm1
