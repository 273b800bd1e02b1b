// Control flow: jumps, returns, function definitions, try blocks, with blocks and frame calls.
#include <algorithm>

#include "swf/avm1/ActionRunner.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Functions.h"

namespace swf::avm1::actions {

namespace {

// DefineFunction and DefineFunction2: the function object, or undefined when it was stored
// under its name.
Value DefineFunction(Activation& act, bool second, Payload& p, std::size_t bodyStart,
                     std::size_t end, std::size_t& bodyEnd) {
    // The payload is read in a fixed order: name, parameter count, then (second form only) a
    // register count and flags, then each parameter, and last the body size. The body itself is
    // not in the payload; it starts at bodyStart, the caller's pc.
    auto f = std::make_shared<ScriptFunction>();
    f->isFunction2 = second;
    f->name = p.String();
    const std::uint16_t count = p.U16();
    if (second) {
        f->registerCount = p.U8();
        f->flags = p.U16();
    }
    // The loop also stops when the payload runs out, so a count larger than the parameters
    // actually listed never reads past the record. The first form stores register 0 for every
    // parameter.
    for (std::uint16_t i = 0; i < count && p.Left() > 0; ++i) {
        const std::uint8_t reg = second ? p.U8() : 0;
        f->params.emplace_back(reg, p.String());
    }
    const std::size_t size = p.U16();
    // The body is clamped to the enclosing block's end. For example, size 500 from bodyStart 100
    // with end 300 gives a body of [100, 300), and the caller resumes at 300.
    bodyEnd = std::min(bodyStart + size, end);
    // The function takes the defining activation's code, constant pool, scope chain and base clip,
    // so its calls later resolve names against the scope where it was defined.
    f->body = act.code;
    f->body.begin = bodyStart;
    f->body.end = bodyEnd;
    f->constants = act.constants;
    f->scope = act.scope;
    f->target = act.baseTarget;
    Runtime& rt = act.rt;
    auto* function = rt.Make<FunctionObject>(rt.functionProto, rt.Caseless());
    function->script = f;
    // Each new function gets a fresh prototype object whose constructor points back at it, with
    // both links hidden from enumeration.
    Object* proto = rt.NewObject();
    proto->Define("constructor", Value(function), flag::DontEnum);
    function->Define("prototype", Value(proto), flag::DontEnum);
    // An anonymous function becomes the action's result and is pushed by the caller. A named one
    // is bound in the current scope instead, and nothing is pushed.
    if (f->name.empty()) return Value(function);
    DefineLocal(act, f->name, Value(function));
    return {};
}

}  // namespace

Flow Runner::Try(std::size_t& pc, Payload& p) {
    const std::uint8_t flags = p.U8();
    const std::size_t trySize = p.U16(), catchSize = p.U16(), finallySize = p.U16();
    std::string catchName;
    std::uint8_t catchRegister = 0;
    // With flag bit 4 set, the caught value goes to a register; otherwise it goes to a local
    // variable of the given name.
    if (flags & 4)
        catchRegister = p.U8();
    else
        catchName = p.String();
    const std::size_t tryStart = pc;
    const std::size_t catchStart = tryStart + trySize;
    const std::size_t finallyStart = catchStart + catchSize;
    const std::size_t after = finallyStart + finallySize;
    const std::size_t limit = act.code.end;
    // Blocks whose sizes would run past the end of the activation's code are not run at all;
    // execution moves to the end of the code.
    if (after > limit) {
        pc = limit;
        return Flow::Continue;
    }
    Flow flow = Flow::Continue;
    // next starts at catchStart, so a try block that finishes normally leaves it inside the range
    // and jumpedOut stays false.
    std::size_t next = catchStart;
    std::optional<ScriptThrow> pending;
    try {
        flow = Block(next, tryStart, catchStart);
    } catch (ScriptThrow& thrown) {
        // Bit 1 means a catch block exists, and the catch block runs with the value bound. A throw
        // from the catch block, or any throw when there is no catch block, is held in pending so
        // the finally block still runs before it propagates.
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
    // A jump that left the try and catch range is remembered so control resumes at its target
    // after the finally block. Example: try at 100 of size 20, catch 0, finally 10; a jump to 50
    // gives pc 50 instead of 130.
    const bool jumpedOut = flow == Flow::Continue && (next < tryStart || next > finallyStart);
    // Bit 2 means a finally block exists. It runs after a normal end, a throw or a return, and a
    // return inside it wins over all of them. Otherwise the earlier return value is restored, so
    // that what the try or catch returned survives.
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
    // The previous scope is put back both on a normal exit and when an exception passes through,
    // so a throw out of the body never leaves the object on the chain.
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
    // pc follows wherever the body left control, so a jump out of the with body continues at its
    // target.
    pc = next;
    return flow;
}

std::optional<Flow> Runner::ControlAction(std::uint8_t code, Payload& p, std::size_t& pc,
                                          std::size_t end) {
    switch (code) {
        case 0x00:
            pc = end;
            break;
        case 0x99: {  // Jump
            // The offset is signed 16-bit and relative to pc as it stands here: 0xFFF6 reads as
            // -10 and moves pc back ten bytes.
            const auto offset = static_cast<std::int16_t>(p.U16());
            pc = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pc) + offset);
            break;
        }
        case 0x9D: {  // If
            const auto offset = static_cast<std::int16_t>(p.U16());
            // The condition is always popped; pc moves only when it converts to true.
            if (rt.ToBoolean(act.Pop()))
                pc = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pc) + offset);
            break;
        }
        case 0x3E:
            returned = act.Pop();
            return Flow::Return;
        case 0x9E: {  // Call: a frame's actions, now
            const Value frame = act.Pop();
            // The frame's actions run at once. AfterCall then ends this code if they removed the
            // clip it runs from.
            CallFrame(act, frame);
            return AfterCall();
        }
        case 0x8E:
        case 0x9B: {
            const std::size_t bodyStart = pc;
            std::size_t bodyEnd = pc;
            // Code 0x8E selects the second form, with registers and flags. pc then skips past the
            // body, so defining the function does not run it.
            Value f = DefineFunction(act, code == 0x8E, p, bodyStart, end, bodyEnd);
            pc = bodyEnd;
            if (!f.IsUndefined()) act.Push(std::move(f));
            break;
        }
        case 0x8F:
            return Try(pc, p);
        case 0x94:
            return With(pc, p, end);
        default:
            return std::nullopt;
    }
    return Flow::Continue;
}

}  // namespace swf::avm1::actions
