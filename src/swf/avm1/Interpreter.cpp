// The action loop. Every read of the action bytes is bounds-checked: a record that runs past
// its code ends the code. A jump outside it goes on in the bytes around it (the rest of the
// movie, for a tag's actions) until an End action; outside those bytes it ends the code.
#include "swf/avm1/Interpreter.h"

#include <cmath>
#include <cstring>

#include "swf/avm1/ActionRunner.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Functions.h"
#include "swf/avm1/ScriptSounds.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

using actions::Payload;

// DefineFunction and DefineFunction2: the function object, or undefined when it was stored
// under its name.
Value DefineFunction(Activation& act, bool second, Payload& p, std::size_t bodyStart,
                     std::size_t end, std::size_t& bodyEnd) {
    auto f = std::make_shared<ScriptFunction>();
    f->isFunction2 = second;
    f->name = p.String();
    const std::uint16_t count = p.U16();
    if (second) {
        f->registerCount = p.U8();
        f->flags = p.U16();
    }
    for (std::uint16_t i = 0; i < count && p.Left() > 0; ++i) {
        const std::uint8_t reg = second ? p.U8() : 0;
        f->params.emplace_back(reg, p.String());
    }
    const std::size_t size = p.U16();
    bodyEnd = std::min(bodyStart + size, end);
    f->body = act.code;
    f->body.begin = bodyStart;
    f->body.end = bodyEnd;
    f->constants = act.constants;
    f->scope = act.scope;
    f->target = act.baseTarget;
    Runtime& rt = act.rt;
    auto* function = rt.Make<FunctionObject>(rt.functionProto, rt.Caseless());
    function->script = f;
    Object* proto = rt.NewObject();
    proto->Define("constructor", Value(function), flag::DontEnum);
    function->Define("prototype", Value(proto), flag::DontEnum);
    if (f->name.empty()) return Value(function);
    DefineLocal(act, f->name, Value(function));
    return {};
}

}  // namespace

namespace actions {

Flow Runner::Block(std::size_t& pc, std::size_t start, std::size_t end) {
    pc = start;
    while (pc >= start && pc < end) {
        if (Step(pc, end) == Flow::Return) return Flow::Return;
    }
    return Flow::Continue;
}

void Runner::Push(Payload& p) {
    while (p.Left() > 0) {
        const std::uint8_t type = p.U8();
        switch (type) {
            case 0:
                act.Push(Value(p.String()));
                break;
            case 1: {
                const std::uint32_t bits = p.U32();
                float f;
                std::memcpy(&f, &bits, 4);
                act.Push(Value(static_cast<double>(f)));
                break;
            }
            case 2:
                act.Push(Value::Null());
                break;
            case 3:
                act.Push(Value());
                break;
            case 4: {
                const std::uint8_t r = p.U8();
                const Value* reg = act.Register(r);
                act.Push(reg ? *reg : Value());
                break;
            }
            case 5:
                act.Push(Value(p.U8() != 0));
                break;
            case 6: {
                const std::uint64_t hi = p.U32();
                const std::uint64_t lo = p.U32();
                const std::uint64_t bits = (hi << 32) | lo;
                double d;
                std::memcpy(&d, &bits, 8);
                act.Push(Value(d));
                break;
            }
            case 7:
                act.Push(Value(static_cast<double>(static_cast<std::int32_t>(p.U32()))));
                break;
            case 8:
            case 9: {
                const std::size_t i = type == 8 ? p.U8() : p.U16();
                if (act.constants && i < act.constants->size())
                    act.Push(Value((*act.constants)[i]));
                else
                    act.Push(Value());
                break;
            }
            default:
                return;  // an unknown type ends the record
        }
    }
}

void Runner::GotoValue(const Value& frame, bool play, std::uint16_t bias) {
    if (const auto target = FrameFromValue(act, frame))
        rt.host->GotoFrame(*target->clip, target->frame + bias, play);
}

void Runner::Timeline(std::uint8_t code, Payload& p) {
    ClipObject* clip = TimelineTarget(act);
    ClipHost* host = rt.host;
    if (!clip || !host || clip->Removed()) return;
    switch (code) {
        case 0x04: {  // NextFrame
            const std::uint32_t f = host->CurrentFrame(*clip);
            if (f + 1 < host->TotalFrames(*clip))
                host->GotoFrame(*clip, f + 1, false);
            else
                host->SetPlaying(*clip, false);
            break;
        }
        case 0x05: {  // PrevFrame
            const std::uint32_t f = host->CurrentFrame(*clip);
            if (f > 0)
                host->GotoFrame(*clip, f - 1, false);
            else
                host->SetPlaying(*clip, false);
            break;
        }
        case 0x06:
            host->SetPlaying(*clip, true);
            break;
        case 0x07:
            host->SetPlaying(*clip, false);
            break;
        case 0x81:  // GotoFrame
            host->GotoFrame(*clip, p.U16(), false);
            break;
        case 0x8C:  // GotoLabel
            if (auto f = host->FrameOfLabel(*clip, p.String())) host->GotoFrame(*clip, *f, false);
            break;
        default:
            break;
    }
}

Flow Runner::Try(std::size_t& pc, Payload& p) {
    const std::uint8_t flags = p.U8();
    const std::size_t trySize = p.U16(), catchSize = p.U16(), finallySize = p.U16();
    std::string catchName;
    std::uint8_t catchRegister = 0;
    if (flags & 4)
        catchRegister = p.U8();
    else
        catchName = p.String();
    const std::size_t tryStart = pc;
    const std::size_t catchStart = tryStart + trySize;
    const std::size_t finallyStart = catchStart + catchSize;
    const std::size_t after = finallyStart + finallySize;
    const std::size_t limit = act.code.end;
    if (after > limit) {
        pc = limit;
        return Flow::Continue;
    }
    Flow flow = Flow::Continue;
    std::size_t next = catchStart;
    std::optional<ScriptThrow> pending;
    try {
        flow = Block(next, tryStart, catchStart);
    } catch (ScriptThrow& thrown) {
        if (flags & 1) {
            if (flags & 4) {
                if (Value* reg = act.Register(catchRegister)) *reg = thrown.value;
            } else {
                DefineLocal(act, catchName, thrown.value);
            }
            try {
                flow = Block(next, catchStart, finallyStart);
            } catch (ScriptThrow& again) {
                pending = again;
            }
        } else {
            pending = thrown;
        }
    }
    const bool jumpedOut = flow == Flow::Continue && (next < tryStart || next > finallyStart);
    if (flags & 2) {
        const Value saved = returned;
        std::size_t finallyPc = finallyStart;
        if (Block(finallyPc, finallyStart, after) == Flow::Return) return Flow::Return;
        returned = saved;
    }
    if (pending) throw *pending;
    if (flow == Flow::Return) return Flow::Return;
    pc = jumpedOut ? next : after;
    return Flow::Continue;
}

Flow Runner::With(std::size_t& pc, Payload& p, std::size_t end) {
    const std::size_t size = p.U16();
    Object* object = rt.ToObject(act.Pop());
    const std::size_t start = pc;
    const std::size_t stop = std::min(start + size, end);
    if (!object) {
        pc = stop;
        return Flow::Continue;
    }
    auto saved = act.scope;
    act.scope = std::make_shared<Scope>(Scope{Scope::Kind::With, object, saved});
    std::size_t next = start;
    Flow flow;
    try {
        flow = Block(next, start, stop);
    } catch (...) {
        act.scope = saved;
        throw;
    }
    act.scope = saved;
    pc = next;
    return flow;
}

void Runner::SkipActions(std::size_t& pc, unsigned count, std::size_t end) const {
    for (; count > 0 && pc < end; --count) {
        const std::uint8_t code = bytes[pc++];
        if (code >= 0x80) pc = pc + 2 > end ? end : pc + 2 + (bytes[pc] | (bytes[pc + 1] << 8));
    }
    pc = std::min(pc, end);
}

Flow Runner::Step(std::size_t& pc, std::size_t end) {
    rt.Spend();
    const std::uint8_t code = bytes[pc++];
    std::size_t length = 0;
    if (code >= 0x80) {
        if (pc + 2 > end) {
            pc = end;
            return Flow::Continue;
        }
        length = bytes[pc] | (bytes[pc + 1] << 8);
        pc += 2;
        if (pc + length > end) {
            pc = end;
            return Flow::Continue;
        }
    }
    Payload p(bytes + pc, length);
    pc += length;
    if (Swf4Action(code)) return Flow::Continue;
    auto num = [&](const Value& v) { return rt.ToNumber(v); };
    auto str = [&](const Value& v) { return rt.ToString(v); };
    switch (code) {
        case 0x00:
            pc = end;
            break;
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x81:
        case 0x8C:
            Timeline(code, p);
            break;
        case 0x3A: {  // Delete
            const std::string name = str(act.Pop());
            Object* o = act.Pop().AsObject();
            act.Push(Value(o ? o->DeleteOwn(name) : false));
            break;
        }
        case 0x3B:
            act.Push(Value(DeleteVariable(act, str(act.Pop()))));
            break;
        case 0x3C: {  // DefineLocal
            Value value = act.Pop();
            DefineLocal(act, str(act.Pop()), std::move(value));
            break;
        }
        case 0x41:  // DefineLocal2
            DeclareLocal(act, str(act.Pop()));
            break;
        case 0x3D: {  // CallFunction
            const std::string name = str(act.Pop());
            Args args = PopArgs(act);
            Object* self = nullptr;
            const Value f = LookupFunction(act, name, self);
            // Some compilers write fscommand(...) as a call by name; with no such function
            // defined, the player takes it as the command it names.
            if (name == "fscommand" && !(f.IsObject() && f.object->IsFunction()))
                NoteQuit("FSCommand:" + (args.empty() ? std::string() : str(args[0])));
            act.Push(rt.Call(f, self ? Value(self) : Value(), args));
            return AfterCall();
        }
        case 0x3E:
            returned = act.Pop();
            return Flow::Return;
        case 0x3F: {
            const Value right = act.Pop();
            const double a = num(act.Pop()), b = num(right);
            act.Push(Value(std::fmod(a, b)));
            break;
        }
        case 0x40: {  // NewObject
            const std::string name = str(act.Pop());
            Args args = PopArgs(act);
            const Value constructor = GetVariable(act, name);
            // SWF 4 code has no constructors to reach; the player says so among the traces.
            if (act.version < 5 && (!constructor.IsObject() || !constructor.object->IsFunction()))
                rt.PlayerWarning(name + " is not a function");
            act.Push(rt.Construct(constructor, args));
            return AfterCall();
        }
        case 0x42: {  // InitArray
            Args items = PopArgs(act);
            act.Push(Value(rt.NewArray(items)));
            break;
        }
        case 0x43: {  // InitObject
            double count = num(act.Pop());
            Object* o = rt.NewObject();
            std::vector<std::pair<std::string, Value>> pairs;
            for (; count > 0 && !act.stack.empty(); --count) {
                Value value = act.Pop();
                pairs.emplace_back(str(act.Pop()), std::move(value));
            }
            // Set in the order they come off the stack: the last pair first.
            for (auto& [name, value] : pairs) rt.Set(o, name, value);
            act.Push(Value(o));
            break;
        }
        case 0x44:
            act.Push(Value(rt.TypeOf(act.Pop())));
            break;
        case 0x45: {  // TargetPath
            const Value v = act.Pop();
            // Text fields are display objects with paths too.
            if (v.IsObject() &&
                (v.object->Kind() == ObjectKind::Clip || v.object->Kind() == ObjectKind::TextField))
                act.Push(Value(static_cast<ClipObject*>(v.object)->TargetPath(true)));
            else
                act.Push(Value());
            break;
        }
        case 0x46: {  // Enumerate
            const std::string name = str(act.Pop());
            PushKeys(act, GetVariable(act, name).AsObject());
            break;
        }
        case 0x55:
            PushKeys(act, act.Pop().AsObject());
            break;
        case 0x47: {  // Add2
            // From SWF 6 a date is added as its text; an operand whose valueOf gives an object is
            // added as its own text.
            const auto primitive = [&](const Value& v) {
                const Value converted = rt.ToPrimitive(v, act.version >= 6 && IsDate(v.AsObject()));
                return converted.IsObject() && v.IsObject() ? Value(str(v)) : converted;
            };
            const Value right = act.Pop();
            const Value a = primitive(act.Pop()), b = primitive(right);
            if (a.IsString() || b.IsString())
                act.Push(Value(str(a) + str(b)));
            else
                act.Push(Value(num(a) + num(b)));
            break;
        }
        case 0x48: {  // Less2
            const Value b = act.Pop(), a = act.Pop();
            act.Push(rt.LessThan(a, b));
            break;
        }
        case 0x67: {  // Greater
            const Value b = act.Pop(), a = act.Pop();
            act.Push(rt.LessThan(b, a));
            break;
        }
        case 0x49: {  // Equals2: a removed clip compares as the clip now at its path
            const Value b = FollowClip(rt, act.Pop()), a = FollowClip(rt, act.Pop());
            act.Push(Value(rt.LooseEquals(a, b)));
            break;
        }
        case 0x66: {
            const Value b = act.Pop(), a = act.Pop();
            act.Push(Value(Runtime::StrictEquals(a, b)));
            break;
        }
        case 0x4A:
            act.Push(Value(num(act.Pop())));
            break;
        case 0x4B:
            act.Push(Value(str(act.Pop())));
            break;
        case 0x4C:
            act.Push(act.stack.empty() ? Value() : act.stack.back());
            break;
        case 0x4D: {
            Value a = act.Pop(), b = act.Pop();
            act.Push(std::move(a));
            act.Push(std::move(b));
            break;
        }
        case 0x4E: {  // GetMember
            const Value name = act.Pop();
            const Value object = FollowClip(rt, act.Pop());
            act.Push(rt.GetMember(object, str(name)));
            break;
        }
        case 0x4F: {  // SetMember
            Value value = act.Pop();
            const std::string name = str(act.Pop());
            const Value object = FollowClip(rt, act.Pop());
            if (object.IsObject()) rt.Set(object.object, name, std::move(value));
            break;
        }
        case 0x50:
            act.Push(Value(num(act.Pop()) + 1));
            break;
        case 0x51:
            act.Push(Value(num(act.Pop()) - 1));
            break;
        case 0x52: {  // CallMethod
            const Value name = act.Pop();
            const Value object = FollowClip(rt, act.Pop());
            Args args = PopArgs(act);
            act.Push(CallMethodValue(act, object, name, args));
            return object.IsUndefined() ? Flow::Continue : AfterCall();
        }
        case 0x53: {  // NewMethod
            const Value name = act.Pop();
            const Value object = act.Pop();
            Args args = PopArgs(act);
            const Value constructor = name.IsUndefined() || (name.IsString() && name.string.empty())
                                          ? object
                                          : rt.GetMember(object, str(name));
            act.Push(rt.Construct(constructor, args));
            return object.IsUndefined() ? Flow::Continue : AfterCall();
        }
        case 0x54: {  // InstanceOf
            const Value constructor = act.Pop();
            const Value object = act.Pop();
            act.Push(Value(rt.InstanceOf(object.AsObject(), constructor.AsObject())));
            break;
        }
        case 0x60:
        case 0x61:
        case 0x62:
        case 0x63:
        case 0x64:
        case 0x65: {
            const std::int32_t b = rt.ToInt32(act.Pop()), a = rt.ToInt32(act.Pop());
            const auto ua = static_cast<std::uint32_t>(a);
            const unsigned shift = static_cast<unsigned>(b) & 31;
            double r = 0;
            switch (code) {
                case 0x60:
                    r = a & b;
                    break;
                case 0x61:
                    r = a | b;
                    break;
                case 0x62:
                    r = a ^ b;
                    break;
                case 0x63:
                    r = static_cast<std::int32_t>(ua << shift);
                    break;
                case 0x64:
                    r = a >> shift;
                    break;
                default:
                    // SWF 8 and 9 read the unsigned result back as a signed one.
                    r = act.version == 8 || act.version == 9
                            ? static_cast<double>(static_cast<std::int32_t>(ua >> shift))
                            : static_cast<double>(ua >> shift);
                    break;
            }
            act.Push(Value(r));
            break;
        }
        case 0x68: {  // StringGreater
            const std::string b = str(act.Pop()), a = str(act.Pop());
            act.Push(BoolResult(ToUtf16(a) > ToUtf16(b)));
            break;
        }
        case 0x69: {  // Extends
            Object* superclass = act.Pop().AsObject();
            Object* subclass = act.Pop().AsObject();
            if (!superclass || !subclass) break;
            Object* proto = rt.NewObject();
            proto->proto = rt.Get(superclass, "prototype").AsObject();
            proto->Define("__constructor__", Value(superclass), flag::DontEnum);
            rt.Set(subclass, "prototype", Value(proto));
            break;
        }
        case 0x83: {  // GetURL
            const std::string url = p.String();
            const std::string target = p.String();
            NoteQuit(url);
            rt.Warn("getURL(\"" + url + "\", \"" + target + "\") is not followed");
            break;
        }
        case 0x9A: {  // GetURL2
            p.U8();
            const std::string target = str(act.Pop());
            const std::string url = str(act.Pop());
            NoteQuit(url);
            rt.Warn("getURL(\"" + url + "\", \"" + target + "\") is not followed");
            break;
        }
        case 0x87: {  // StoreRegister
            const std::uint8_t r = p.U8();
            if (Value* reg = act.Register(r)) *reg = act.stack.empty() ? Value() : act.stack.back();
            break;
        }
        case 0x88: {  // ConstantPool
            auto pool = std::make_shared<std::vector<std::string>>();
            const std::uint16_t count = p.U16();
            for (std::uint16_t i = 0; i < count && p.Left() > 0; ++i) pool->push_back(p.String());
            act.constants = std::move(pool);
            break;
        }
        case 0x8A: {  // WaitForFrame: skips actions when the frame is not loaded
            const std::uint16_t frame = p.U16();
            const std::uint8_t skip = p.U8();
            if (!FrameIndexLoaded(frame)) SkipActions(pc, skip, end);
            break;
        }
        case 0x8D: {  // WaitForFrame2
            const std::uint8_t skip = p.U8();
            if (!FrameLoaded(act, act.Pop())) SkipActions(pc, skip, end);
            break;
        }
        case 0x8B: {  // SetTarget
            const std::string path = p.String();
            SetTarget(act, path.empty() ? nullptr : TargetClip(act, Value(path)), !path.empty());
            break;
        }
        case 0x8E:
        case 0x9B: {
            const std::size_t bodyStart = pc;
            std::size_t bodyEnd = pc;
            Value f = DefineFunction(act, code == 0x8E, p, bodyStart, end, bodyEnd);
            pc = bodyEnd;
            if (!f.IsUndefined()) act.Push(std::move(f));
            break;
        }
        case 0x8F:
            return Try(pc, p);
        case 0x94:
            return With(pc, p, end);
        case 0x96:
            Push(p);
            break;
        case 0x99: {  // Jump
            const auto offset = static_cast<std::int16_t>(p.U16());
            pc = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pc) + offset);
            break;
        }
        case 0x9D: {  // If
            const auto offset = static_cast<std::int16_t>(p.U16());
            if (rt.ToBoolean(act.Pop()))
                pc = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pc) + offset);
            break;
        }
        case 0x9E: {  // Call: a frame's actions, now
            const Value frame = act.Pop();
            CallFrame(act, frame);
            return AfterCall();
        }
        case 0x9F: {  // GotoFrame2
            const std::uint8_t flags = p.U8();
            const std::uint16_t bias = (flags & 2) ? p.U16() : 0;
            GotoValue(act.Pop(), flags & 1, bias);
            break;
        }
        default:
            break;  // unknown actions are skipped, as the reference does
    }
    return Flow::Continue;
}

}  // namespace actions

Value Execute(Activation& act) {
    const auto& data = *act.code.bytes;
    const std::size_t end = std::min(act.code.end, data.size());
    actions::Runner r{act, act.rt, data.data(), {}};
    struct Running {
        Runtime& rt;
        Activation* outer;
        ~Running() { rt.running = outer; }
    } running{act.rt, act.rt.running};
    act.rt.running = &act;
    std::size_t pc = act.code.begin;
    if (r.Block(pc, act.code.begin, end) == actions::Flow::Return) return r.returned;
    // The player steps through the movie's bytes, not through a copy of the tag: a jump that
    // left the block runs the records it landed on, in a neighbouring tag too.
    if (pc == end) return {};
    while (pc < data.size())
        if (r.Step(pc, data.size()) == actions::Flow::Return) return r.returned;
    return {};
}

}  // namespace swf::avm1
