// The action loop's shared parts: the reader of a record's payload and the runner that steps
// through a block of actions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "swf/avm1/Interpreter.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1::actions {

// Reads a record's payload without ever leaving it.
class Payload {
  public:
    Payload(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
    std::uint8_t U8() { return Left() >= 1 ? *p_++ : 0; }
    std::uint16_t U16() {
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::string String() {
        const std::uint8_t* start = p_;
        while (p_ < end_ && *p_) ++p_;
        std::string s(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
        if (p_ < end_) ++p_;
        return s;
    }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

enum class Flow { Continue, Return };

struct Runner {
    Activation& act;
    Runtime& rt;
    const std::uint8_t* bytes;
    Value returned;
    // Code already running for a removed clip (an unload handler) is not ended by its calls.
    bool baseAlive = !(act.baseTarget && act.baseTarget->Removed());

    Value BoolResult(bool b) const { return act.version < 5 ? Value(b ? 1.0 : 0.0) : Value(b); }
    // A call that removed the clip the code runs from ends that code, as in the reference.
    Flow AfterCall() const {
        return baseAlive && act.baseTarget && act.baseTarget->Removed() ? Flow::Return
                                                                        : Flow::Continue;
    }

    // Runs [start, end); `pc` is left where control went (end, or a jump target outside).
    Flow Block(std::size_t& pc, std::size_t start, std::size_t end);
    Flow Step(std::size_t& pc, std::size_t end);
    void Push(Payload& p);
    void Timeline(std::uint8_t code, Payload& p);
    void GotoValue(const Value& frame, bool play, std::uint16_t bias);
    void SkipActions(std::size_t& pc, unsigned count, std::size_t end) const;
    Flow Try(std::size_t& pc, Payload& p);
    void NoteQuit(std::string_view url) const {
        if (ToLowerAscii(url) == "fscommand:quit") rt.quitRequested = true;
    }
    Flow With(std::size_t& pc, Payload& p, std::size_t end);

    // The actions by family, each in its own file, which Step asks in turn; nothing for a code
    // of another family.
    // SWF 4's arithmetic, string, property and sprite actions.
    std::optional<Flow> Swf4Action(std::uint8_t code);
    // Stack, registers, constants, variables and the operators of SWF 5.
    std::optional<Flow> ValueAction(std::uint8_t code, Payload& p);
    // Objects and their members, function and method calls.
    std::optional<Flow> ObjectAction(std::uint8_t code);
    // Jumps, returns, function definitions, try and with blocks, frame calls.
    std::optional<Flow> ControlAction(std::uint8_t code, Payload& p, std::size_t& pc,
                                      std::size_t end);
    // Playhead, frame loading, the timeline target and links out.
    std::optional<Flow> TimelineAction(std::uint8_t code, Payload& p, std::size_t& pc,
                                       std::size_t end);
};

}  // namespace swf::avm1::actions
