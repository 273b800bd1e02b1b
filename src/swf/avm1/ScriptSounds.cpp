/*
 * Plays the sounds scripts start, timed on the movie's clock, and passes each start, stop and mix
 * change on to the host's mixer when there is one. Attach gives an owner a channel holding its
 * sound. Start adds a voice that records the channel's latest id, and Stop and Tick remove voices.
 * Before a voice is removed, Finish stores its position in the channel, so Position can still
 * report it. Tick must run at each step of the clock, or no voice ever ends and no onSoundComplete
 * is sent.
 */
#include "swf/avm1/ScriptSounds.h"

#include <algorithm>
#include <cmath>

#include "swf/avm1/Clip.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

// With no host this gives null, and every mixer call below is skipped, but voices are still timed
// and completed.
MovieSound* MixerOf(Runtime& rt) {
    return rt.host ? rt.host->Mixer() : nullptr;
}

// A start asks for more loops than the mixer counts: a sound that long outlasts any movie.
constexpr double kMaxLoops = 65535;

}  // namespace

void ScriptSounds::MixChanged(Runtime& rt, const Object* group) {
    if (MovieSound* mixer = MixerOf(rt)) mixer->SetMix(group, mixes_[group]);
}

// Attaching resets latest and heldMs, so Position reads 0 until the new sound starts. Voices
// already playing keep their own pointer to the old sound.
void ScriptSounds::Attach(const Object* owner, std::shared_ptr<const SoundCharacter> sound) {
    Channel& channel = channels_[owner];
    channel.attached = std::move(sound);
    channel.latest = 0;
    channel.heldMs = 0;
}

const SoundCharacter* ScriptSounds::Attached(const Object* owner) const {
    const auto it = channels_.find(owner);
    return it == channels_.end() ? nullptr : it->second.attached.get();
}

void ScriptSounds::Start(Runtime& rt, Object* owner, const Object* group, double offsetSeconds,
                         double loops) {
    const auto it = channels_.find(owner);
    // A start without an attached sound does nothing, and no id is used up.
    if (it == channels_.end() || !it->second.attached) return;
    Voice v;
    v.id = nextId_++;
    v.owner = owner;
    v.group = group;
    v.sound = it->second.attached;
    v.startMs = rt.clockMs;
    const double duration = v.sound->DurationMs();
    // A 2.5 s offset into a 2000 ms sound clamps to 2000, which leaves loopMs at 0. A NaN or
    // infinite offset starts from 0.
    v.offsetMs = std::isfinite(offsetSeconds) ? std::clamp(offsetSeconds * 1000, 0.0, duration) : 0;
    v.loopMs = duration - v.offsetMs;
    // A loops value of 2.7 gives 2, and 0, a negative number or NaN gives 1. The upper clamp keeps
    // the uint16 cast below in range.
    v.loops = std::isfinite(loops) ? std::clamp(std::trunc(loops), 1.0, kMaxLoops) : 1;
    it->second.latest = v.id;
    voices_.push_back(v);
    if (MovieSound* mixer = MixerOf(rt)) {
        SoundStart start;
        start.sound = v.sound;
        start.inPoint =
            static_cast<std::uint32_t>(std::llround(v.offsetMs * MovieSound::kSampleRate / 1000.0));
        start.loops = static_cast<std::uint16_t>(v.loops);
        mixer->Start(start, group);
    }
}

void ScriptSounds::Stop(Runtime& rt, const Object* group, const SoundCharacter* sound) {
    const double now = rt.clockMs;
    std::erase_if(voices_, [&](const Voice& v) {
        // A null group or a null sound matches every voice.
        if ((group && v.group != group) || (sound && v.sound.get() != sound)) return false;
        // Finish runs before the voice is erased, so its position can still be held.
        Finish(v, now);
        return true;
    });
    if (MovieSound* mixer = MixerOf(rt)) mixer->Stop(sound, group);
}

// For example, with offset 500, loopMs 1500, 2 loops, a start at 1000 and now at 3200, played is
// 2200 and the position is 500 + 700 = 1200. Once played reaches 3000, the position is 2000, the
// sound's end.
double ScriptSounds::PositionOf(const Voice& v, double nowMs) {
    const double played = nowMs - v.startMs;
    if (v.loopMs <= 0) return v.offsetMs;
    if (played >= v.loopMs * v.loops) return v.offsetMs + v.loopMs;
    // max() keeps a clock reading earlier than the start at the offset rather than giving a
    // negative fmod.
    return v.offsetMs + std::fmod(std::max(played, 0.0), v.loopMs);
}

void ScriptSounds::Finish(const Voice& v, double nowMs) {
    // operator[] creates a channel if the owner has none. Only the owner's latest voice updates
    // heldMs, and older voices leave it alone.
    Channel& channel = channels_[v.owner];
    if (channel.latest == v.id) channel.heldMs = PositionOf(v, nowMs);
}

std::optional<double> ScriptSounds::Duration(const Object* owner) const {
    const SoundCharacter* sound = Attached(owner);
    if (!sound) return std::nullopt;
    return std::round(sound->DurationMs());
}

std::optional<double> ScriptSounds::Position(const Runtime& rt, const Object* owner) const {
    const auto it = channels_.find(owner);
    if (it == channels_.end() || !it->second.attached) return std::nullopt;
    const Channel& channel = it->second;
    // The latest voice is found by a linear search. If it has ended, the held position is reported
    // instead.
    for (const Voice& v : voices_)
        if (v.id == channel.latest) return std::floor(PositionOf(v, rt.clockMs));
    return std::floor(channel.heldMs);
}

void ScriptSounds::Tick(Runtime& rt) {
    const double now = rt.clockMs;
    std::vector<Object*> done;
    std::erase_if(voices_, [&](const Voice& v) {
        // A voice with a zero-length loop is done at the first tick at or after its start.
        if (v.startMs + v.loopMs * v.loops > now) return false;
        Finish(v, now);
        done.push_back(v.owner);
        return true;
    });
    // Owners are notified after the erase, and through AfterScripts, so no callback runs while
    // voices_ changes. An owner with two finished voices is called twice.
    for (Object* owner : done)
        AfterScripts(rt,
                     [owner](Runtime& r) { r.CallMethod(Value(owner), "onSoundComplete", {}); });
}

}  // namespace swf::avm1
