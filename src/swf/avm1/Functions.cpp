#include "swf/avm1/Functions.h"

#include <cmath>
#include <unordered_set>
#include <utility>

#include "swf/avm1/CaseMapping.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

namespace f2 {
constexpr std::uint16_t PreloadThis = 0x01, SuppressThis = 0x02, PreloadArguments = 0x04,
                        SuppressArguments = 0x08, PreloadSuper = 0x10, SuppressSuper = 0x20,
                        PreloadRoot = 0x40, PreloadParent = 0x80, PreloadGlobal = 0x100;
}

Object* MakeSuper(Runtime& rt, Object* self, Object* home) {
    // A method found on the object itself reads its super from the object's prototype up, as
    // a constructor does.
    if (!home || home == self) home = self ? self->proto : nullptr;
    if (!home) return nullptr;
    return rt.Make<SuperObject>(home, rt.Caseless(), self);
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
    if (bare) {
        // The object itself is called, with no `this` at all.
        struct WithoutThis {
            bool& flag;
            ~WithoutThis() { flag = false; }
        } once{rt.nextCallWithoutThis = true};
        return rt.Call(object, Value(), args);
    }
    const std::string key = rt.ToString(name);
    Object* o = object.AsObject();
    // Through super, the method is looked up above the caller's class and runs on its `this`.
    Object* start = o;
    if (o && o->Kind() == ObjectKind::Super) {
        static_cast<SuperObject*>(o)->Home();
        start = o->proto;
    }
    const Value self =
        o && o->Kind() == ObjectKind::Super ? Value(static_cast<SuperObject*>(o)->self) : object;
    Object* home = nullptr;
    const Property* p = start ? rt.Lookup(start, key, &home) : nullptr;
    if (p && p->IsAccessor()) home = nullptr;
    const Value method = start ? (start == o ? rt.GetMember(object, key) : rt.Get(start, key))
                               : rt.GetMember(object, key);
    return rt.Call(method, self, args, home);
}

void PushKeys(Activation& act, Object* object) {
    act.Push(Value::Null());
    if (!object) return;
    // Own names first, each object's in the order they were made, then the prototypes'; the
    // loop reads them off the stack last first. A name listed nearer is not listed again
    // further up; a hidden one does not keep an enumerable one further up from the list.
    // Names the movie's version does not see are listed too, as the player does.
    std::unordered_set<std::string> seen;
    int depth = 0;
    for (Object* o = object; o && depth < Runtime::kMaxCallDepth; o = o->proto, ++depth) {
        for (const Property& p : o->Properties()) {
            if (p.flags & flag::DontEnum) continue;
            const std::string key = act.rt.Caseless() ? CaselessKey(p.name) : p.name;
            if (seen.insert(key).second) act.Push(Value(p.name));
        }
    }
}

void SetTarget(Activation& act, ClipObject* clip, bool named) {
    if (!named) clip = act.baseTarget;
    act.target = clip;
    act.invalidTarget = named && !clip;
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
    if (!act.target || !rt.host) return;
    // A removed target hands the call to the code's own clip, or once that is gone the root's.
    ClipObject* const target = act.target;
    if (target->Removed()) act.target = static_cast<ClipObject*>(LiveTarget(act));
    const auto called = FrameFromValue(act, frame);
    act.target = target;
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
                           ClipObject* target, Object* home) {
    if (!target)
        target = s.target && s.target->Kind() == ObjectKind::Clip
                     ? static_cast<ClipObject*>(s.target)
                     : root;
    Activation act(*this, s.body);
    act.constants = s.constants;
    // A bare call runs on the timeline that defined the function.
    const bool withoutThis = std::exchange(nextCallWithoutThis, false);
    if (!self && !withoutThis) self = target;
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
        // Registers past the count declared are the caller's; nothing is preloaded there.
        act.registers.resize(s.registerCount);
        std::size_t r = 1;
        auto preload = [&](const Value& v) {
            if (r < act.registers.size()) act.registers[r] = v;
            ++r;
        };
        // Suppressing wins over preloading: such a value takes no register.
        const auto wanted = [&](std::uint16_t preloadFlag, std::uint16_t suppressFlag) {
            return (s.flags & suppressFlag) ? 0 : (s.flags & preloadFlag) ? 2 : 1;
        };
        if (wanted(f2::PreloadThis, f2::SuppressThis) == 2) preload(self ? Value(self) : Value());
        if (const int a = wanted(f2::PreloadArguments, f2::SuppressArguments); a == 2)
            preload(Value(makeArguments()));
        else if (a == 1)
            locals->Define("arguments", Value(makeArguments()), 0);
        if (const int a = wanted(f2::PreloadSuper, f2::SuppressSuper); a == 2)
            preload(Value(MakeSuper(*this, self, home)));
        else if (a == 1)
            locals->Define("super", Value(MakeSuper(*this, self, home)), 0);
        if (s.flags & f2::PreloadRoot) preload(Value(static_cast<Object*>(root)));
        // A timeline without a parent takes no register for it.
        if ((s.flags & f2::PreloadParent) && target && target->parent)
            preload(Value(static_cast<Object*>(target->parent)));
        if (s.flags & f2::PreloadGlobal) preload(Value(global));
        // With `this` kept in a register or left out, the name no longer names the object the
        // function runs on: it names the timeline.
        if (s.flags & (f2::PreloadThis | f2::SuppressThis)) act.self = target;
        for (std::size_t i = 0; i < s.params.size(); ++i) {
            Value v = i < args.size() ? args[i] : Value();
            const std::uint8_t reg = s.params[i].first;
            if (reg != 0) {
                if (Value* slot = act.Register(reg)) *slot = std::move(v);
            } else
                locals->Define(s.params[i].second, std::move(v), 0);
        }
    } else {
        act.registers.resize(4);
        locals->Define("arguments", Value(makeArguments()), 0);
        locals->Define("super", Value(MakeSuper(*this, self, home)), 0);
        for (std::size_t i = 0; i < s.params.size(); ++i)
            locals->Define(s.params[i].second, i < args.size() ? args[i] : Value(), 0);
    }
    return Execute(act);
}

}  // namespace swf::avm1
