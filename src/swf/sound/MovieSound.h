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

    // For scripts (the Sound object: attachSound with ExportedSound, start, stop, and
    // stopAllSounds): starts an event sound at the current tick as a StartSound tag would,
    // and stops every voice of `sound`, or every event sound and stream when it is null.
    // Volume and pan per sound are not kept yet.
    void Start(const SoundStart& start) { StartSound(start); }
    void Stop(const SoundCharacter* sound);

  private:
    struct Voice {
        std::shared_ptr<const SoundCharacter> sound;
        std::uint64_t start = 0;  // first sample of its playback
        std::uint64_t in = 0, out = 0;
        std::uint64_t length = 0;  // samples played in all, loops included
        const std::vector<EnvelopePoint>* envelope = nullptr;  // owned by the movie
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
    void StartSound(const SoundStart& start);
    void PlayStreamBlock(const Timeline& timeline, std::uint32_t block);
    bool Audible(const StreamVoice& voice) const;

    std::shared_ptr<const Movie> movie_;
    double framesPerSecond_;
    std::uint64_t tick_ = 0;
    std::vector<Voice> voices_;
    std::vector<StreamVoice> streams_;
};

}  // namespace swf
