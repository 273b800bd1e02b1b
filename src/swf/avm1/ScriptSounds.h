// The sounds scripts play with Sound objects. Each start is timed on the movie's own clock, so
// that position, duration and onSoundComplete read the same in every run, and when a mixer hears
// the playback (a conversion) every start, stop and change of volume reaches it at the tick the
// script ran in. A Sound object acts for a group: the clip it was made for, or the whole movie
// (null).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "swf/sound/MovieSound.h"

namespace swf::avm1 {

class Object;
class Runtime;

class ScriptSounds {
  public:
    using Mix = MovieSound::Mix;

    // The group's volume and channel mix; a change is passed on with MixChanged.
    Mix& MixOf(const Object* group) { return mixes_[group]; }
    void MixChanged(Runtime& rt, const Object* group);

    void Attach(const Object* owner, std::shared_ptr<const SoundCharacter> sound);
    const SoundCharacter* Attached(const Object* owner) const;
    // Plays the owner's attached sound from `offsetSeconds`, `loops` times over (each loop
    // from the offset again).
    void Start(Runtime& rt, Object* owner, const Object* group, double offsetSeconds, double loops);
    // Stops the group's voices of `sound` (null: of any sound); the null group stops them in
    // every group, and with a null sound everything the movie plays.
    void Stop(Runtime& rt, const Object* group, const SoundCharacter* sound);
    void StopAll(Runtime& rt) { Stop(rt, nullptr, nullptr); }

    // Milliseconds, whole; nothing when no sound is attached.
    std::optional<double> Duration(const Object* owner) const;
    std::optional<double> Position(const Runtime& rt, const Object* owner) const;

    // A tick of the movie's clock: voices that have played out are done, and their owners hear
    // onSoundComplete.
    void Tick(Runtime& rt);

  private:
    struct Voice {
        std::uint64_t id = 0;
        Object* owner = nullptr;
        const Object* group = nullptr;
        std::shared_ptr<const SoundCharacter> sound;
        double startMs = 0;   // on the movie's clock
        double offsetMs = 0;  // into the sound
        double loopMs = 0;    // one loop: from the offset to the end
        double loops = 1;
    };
    struct Channel {
        std::shared_ptr<const SoundCharacter> attached;
        std::uint64_t latest = 0;  // voice whose position the owner reports
        double heldMs = 0;         // the position once that voice is over
    };
    static double PositionOf(const Voice& v, double nowMs);
    void Finish(const Voice& v, double nowMs);

    std::unordered_map<const Object*, Mix> mixes_;
    std::unordered_map<const Object*, Channel> channels_;
    std::vector<Voice> voices_;
    std::uint64_t nextId_ = 1;
};

}  // namespace swf::avm1
