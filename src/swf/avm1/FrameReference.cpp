// How goto and call name a frame: a number, or text holding a frame number or a label, with an
// optional "target:" in front.
#include <cmath>

#include "swf/avm1/Interpreter.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

bool Whole(double n) {
    return !std::isfinite(n) || n == std::trunc(n);
}

// A 1-based frame number wraps as a 32-bit integer does; zero and below name no frame.
std::optional<std::uint32_t> FrameIndex(double n) {
    const std::int32_t frame = Runtime::ToInt32(n);
    if (frame < 1) return std::nullopt;
    return static_cast<std::uint32_t>(frame - 1);
}

}  // namespace

std::optional<FrameOfClip> FrameFromValue(Activation& act, const Value& frame) {
    Runtime& rt = act.rt;
    ClipObject* clip = TimelineTarget(act);
    if (!clip || !rt.host) return std::nullopt;
    // Only a whole number is a frame number as it stands; anything else is read as text (a
    // String object as the text it holds), so that 4.8 and false name the labels "4.8" and
    // "false".
    if (frame.IsNumber() && Whole(frame.number)) {
        const auto index = FrameIndex(frame.number);
        if (!index) return std::nullopt;
        return FrameOfClip{clip, *index};
    }
    std::string text;
    const auto* boxed = frame.IsObject() && frame.object->Kind() == ObjectKind::Boxed
                            ? static_cast<const BoxedObject*>(frame.object)
                            : nullptr;
    if (boxed && boxed->primitive.IsString())
        text = boxed->primitive.string;
    else
        text = rt.ToString(frame);
    std::string_view name = text;
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
        clip = TargetClip(act, Value(std::string(name.substr(0, colon))));
        name = name.substr(colon + 1);
        if (!clip) return std::nullopt;
    }
    const double n = StringToNumber(name, act.version);
    if (std::isnan(n) || !Whole(n)) {
        const auto labelled = rt.host->FrameOfLabel(*clip, name);
        if (!labelled) return std::nullopt;
        return FrameOfClip{clip, *labelled};
    }
    const auto index = FrameIndex(n);
    if (!index) return std::nullopt;
    return FrameOfClip{clip, *index};
}

std::optional<FrameOfClip> FrameOfClipFromValue(Runtime& rt, ClipObject& clip, const Value& frame) {
    // Paths in the value start from the clip, as they would in its own timeline's actions.
    Activation act(rt, Code{});
    act.version = rt.Version();
    act.self = act.target = act.baseTarget = &clip;
    auto globalScope = std::make_shared<Scope>(Scope{Scope::Kind::Global, rt.global, nullptr});
    act.scope = std::make_shared<Scope>(Scope{Scope::Kind::Target, &clip, globalScope});
    return FrameFromValue(act, frame);
}

}  // namespace swf::avm1
