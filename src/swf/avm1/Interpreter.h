// Runs action records. One Activation is one running piece of code (frame actions or a
// function call): its stack, registers, constant pool, scope chain, `this` and target clip.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swf/avm1/Clip.h"
#include "swf/avm1/Runtime.h"

namespace swf::avm1 {

struct Scope {
    enum class Kind : unsigned char { Global, Target, Local, With } kind;
    Object* object;
    std::shared_ptr<Scope> parent;
};

struct Activation {
    Activation(Runtime& runtime, Code body)
        : rt(runtime), code(std::move(body)), stack(runtime.stack), caller(runtime.running) {}

    Runtime& rt;
    Code code;
    std::shared_ptr<const std::vector<std::string>> constants;
    std::vector<Value> registers;
    std::shared_ptr<Scope> scope;
    Object* self = nullptr;
    ClipObject* target = nullptr;      // timeline actions act on it (SetTarget changes it)
    ClipObject* baseTarget = nullptr;  // where the code runs from
    // tellTarget named a clip that does not exist: before SWF 7 timeline actions then go to the
    // root.
    bool invalidTarget = false;
    // A script may assign to `this`; the value it then reads, for this code only.
    std::optional<Value> thisValue;
    FunctionObject* callee = nullptr;
    // All code of a frame shares one operand stack: what one block leaves, the next finds.
    std::vector<Value>& stack;
    // The code running when this one started. A function's registers past the count it
    // declared are its caller's.
    Activation* caller;
    std::uint8_t version = 0;
    // The variable GetVariable last read, the stack depth its value took and the actions run
    // since: a member read from null straight after (only the member's name pushed between) is
    // one the player names in its warning.
    std::string readVariable;
    std::size_t readDepth = 0;
    std::uint32_t actionsSinceRead = 3;  // none read yet

    Value* Register(std::size_t r) {
        for (Activation* a = this; a; a = a->caller)
            if (r < a->registers.size()) return &a->registers[r];
        return nullptr;
    }

    Value Pop() {
        if (stack.empty()) return {};
        Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    }
    void Push(Value v) { stack.push_back(std::move(v)); }
};

// Runs the code to its end or a Return; the value returned (undefined at the end).
Value Execute(Activation& act);

// Variables and paths ("a.b", "/a/b:c", "_root.x", "../c").
Value GetVariable(Activation& act, std::string_view path);
void SetVariable(Activation& act, std::string_view path, Value value);
void DefineLocal(Activation& act, std::string_view name, Value value);
// `var name;` without a value: declares it undefined unless the place already has it.
void DeclareLocal(Activation& act, std::string_view name);
bool DeleteVariable(Activation& act, std::string_view name);
// The clip relative paths start from: the target, or once it is removed the code's own clip,
// or once that is removed too the root.
Object* LiveTarget(Activation& act);
// The clip timeline actions (play, goto, ...) act on, or null.
ClipObject* TimelineTarget(Activation& act);
// The clip a SetTarget2 value names; `named` is false when the value resets to the code's clip.
ClipObject* SetTargetValue(Activation& act, const Value& target, bool& named);
// A function called by name, and the clip to call it on when a clip's scope holds it.
Value LookupFunction(Activation& act, std::string_view name, Object*& self);
// The object a target path names, or null. With `variables`, a first name that is no clip
// below the target may be a variable holding one.
Object* ResolveTarget(Activation& act, std::string_view path, bool variables = true);
// `v`, or when it is a clip that has left the stage, the clip now at its target path
// (undefined when there is none).
Value FollowClip(Runtime& rt, const Value& v);
// The clip a target value names (a clip, or a path relative to the current target).
ClipObject* TargetClip(Activation& act, const Value& target);
// The clip getProperty and setProperty act on: paths there name clips, never variables.
ClipObject* PropertyTargetClip(Activation& act, const Value& target);
// The same, text fields included (duplicateMovieClip copies them too).
ClipObject* TargetClipOrField(Activation& act, const Value& target);
// A 0-based frame of a clip, as goto and call name it.
struct FrameOfClip {
    ClipObject* clip;
    std::uint32_t frame;
};
// The frame a value names: a whole 1-based number, or text holding one or a label, either after
// an optional "target:"; relative to the current target. Nothing when there is none.
std::optional<FrameOfClip> FrameFromValue(Activation& act, const Value& frame);
// Whether WaitForFrame2 finds the frame a value names loaded; WaitForFrame's 0-based index.
bool FrameLoaded(Activation& act, const Value& frame);
bool FrameIndexLoaded(std::uint16_t index);
// The same as FrameFromValue, as a clip's own gotoAndPlay/gotoAndStop reads it: relative to `clip`.
std::optional<FrameOfClip> FrameOfClipFromValue(Runtime& rt, ClipObject& clip, const Value& frame);

}  // namespace swf::avm1
