// The action loop. Every read of the action bytes is bounds-checked: a record that runs past
// its code ends the code. A jump outside it goes on in the bytes around it (the rest of the
// movie, for a tag's actions) until an End action; outside those bytes it ends the code.
#include "swf/avm1/Interpreter.h"

#include <algorithm>

#include "swf/avm1/ActionRunner.h"

namespace swf::avm1 {

namespace actions {

Flow Runner::Block(std::size_t& pc, std::size_t start, std::size_t end) {
    pc = start;
    while (pc >= start && pc < end) {
        if (Step(pc, end) == Flow::Return) return Flow::Return;
    }
    return Flow::Continue;
}

Flow Runner::Step(std::size_t& pc, std::size_t end) {
    rt.Spend();
    act.actionsSinceRead = std::min(act.actionsSinceRead + 1, 3u);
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
    if (auto flow = Swf4Action(code)) return *flow;
    if (auto flow = ValueAction(code, p)) return *flow;
    if (auto flow = ObjectAction(code)) return *flow;
    if (auto flow = ControlAction(code, p, pc, end)) return *flow;
    if (auto flow = TimelineAction(code, p, pc, end)) return *flow;
    return Flow::Continue;  // unknown actions are skipped, as the reference does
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
