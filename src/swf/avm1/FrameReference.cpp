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

// Frame k (1-based) counts as loaded when k - 1, wrapping as a 32-bit integer, is at most the
// reference player's last frame index: every movie here is whole.
bool IndexLoaded(double n) {
    constexpr std::int32_t kLastFrameIndex = 16000;
    const auto index =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Runtime::ToInt32(n)) - 1u);
    return index <= kLastFrameIndex;
}

}  // namespace

bool FrameLoaded(Activation& act, const Value& frame) {
    if (frame.IsNumber() && Whole(frame.number)) return IndexLoaded(frame.number);
    std::string text = act.rt.ToString(frame);
    std::string_view name = text;
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name = name.substr(colon + 1);
    const double n = StringToNumber(name, act.version);
    // A label, found or not, never holds the script up.
    return std::isnan(n) || !Whole(n) || IndexLoaded(n);
}

bool FrameIndexLoaded(std::uint16_t index) {
    return IndexLoaded(static_cast<double>(index) + 1);
}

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
    const BoxedObject* boxed = NativeAs<BoxedObject>(frame.AsObject());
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
