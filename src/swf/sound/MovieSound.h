// The sound of a movie's playback, mixed into one 44.1 kHz stereo track. Attached to a
// TimelinePlayer, it follows the frames played: tick k of playback owns the samples
// [round(k * 44100 / rate), round((k + 1) * 44100 / rate)), event sounds start at the
// interval of the frame that starts them, and a stream block plays from its frame's interval.
// Every timeline streams its own sound: the root's plays out to the end of its blocks, a
// sprite's only while the sprite plays (removed or stopped, it falls silent). Instances of one
// sprite share its stream, the latest to enter a frame leading.
// Everything playing is described by its start time, so the samples of a tick depend only on
// the frames played since the last reset: a replay or a seek gives the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"

namespace swf {

// The movie defines event sounds or one of its timelines streams sound: what MovieSound plays.
bool MovieHasSound(const Movie& movie);

// The sound exported under `name` (ExportAssets or SymbolClass), or null.
std::shared_ptr<const SoundCharacter> ExportedSound(const Movie& movie, const std::string& name);

class MovieSound : public PlaybackObserver {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    // `framesPerSecond` spaces the ticks; hosts pass the rate their video runs at.
    MovieSound(std::shared_ptr<const Movie> movie, double framesPerSecond);

    void OnReset() override;
    void OnTick() override;
    void OnFrameEntered(const Timeline& timeline, const Frame& frame) override;

    // Sample frames of the current tick's interval.
    std::size_t FrameSampleCount() const { return IntervalStart(tick_ + 1) - IntervalStart(tick_); }
    // The current tick's interval mixed: FrameSampleCount() interleaved left/right pairs.
    void MixFrame(std::vector<std::int16_t>& out) const;

    // Sounds still audible (event sounds and streams).
    std::size_t ActiveVoices() const { return voices_.size() + streams_.size(); }

    // For scripts (the Sound object). A script's voices belong to a group: the clip its Sound
    // object was made for, or null for the global Sound object.
    // How a group's voices are heard, in percent: a volume, and how much of each input channel
    // each output plays (left out = left in * ll + right in * lr, right out = right in * rr +
    // left in * rl). The global group's mix applies to every sound of the movie on top.
    struct Mix {
        std::int32_t volume = 100;
        std::int32_t ll = 100, lr = 0, rl = 0, rr = 100;
    };
    // Starts an event sound at the current tick as a StartSound tag would, without an envelope.
    void Start(const SoundStart& start, const void* group = nullptr);
    // Stops the voices of `sound` (null: of any sound) started for `group`; a null group means
    // every voice, and with a null sound every stream too (stopAllSounds).
    void Stop(const SoundCharacter* sound, const void* group = nullptr);
    // From the current tick on, `group` is heard through `mix`.
    void SetMix(const void* group, const Mix& mix);

  private:
    struct Voice {
        std::shared_ptr<const SoundCharacter> sound;
        std::uint64_t start = 0;  // first sample of its playback
        std::uint64_t in = 0, out = 0;
        std::uint64_t length = 0;  // samples played in all, loops included
        const std::vector<EnvelopePoint>* envelope = nullptr;  // owned by the movie
        const void* group = nullptr;                           // a script's, or null
    };
    struct StreamVoice {
        const Timeline* timeline = nullptr;  // the root's or a sprite's
        std::uint64_t entered = 0;           // last tick the timeline entered a frame
        std::shared_ptr<const SoundStream> stream;
        std::uint64_t start = 0;  // first sample of the interval it (re)started in
        std::size_t offset = 0;   // track position played at `start`
        std::size_t end = 0;      // track position where it stops
    };

    std::uint64_t IntervalStart(std::uint64_t tick) const;
    void StartSound(const SoundStart& start, const void* group = nullptr);
    void PlayStreamBlock(const Timeline& timeline, std::uint32_t block);
    bool Audible(const StreamVoice& voice) const;

    std::shared_ptr<const Movie> movie_;
    double framesPerSecond_;
    std::uint64_t tick_ = 0;
    std::vector<Voice> voices_;
    std::vector<StreamVoice> streams_;
    std::vector<std::pair<const void*, Mix>> mixes_;  // groups' mixes other than the default
};

}  // namespace swf
