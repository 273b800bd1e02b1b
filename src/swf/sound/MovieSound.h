// The sound of a movie's playback, mixed into one 44.1 kHz stereo track. Attached to a
// TimelinePlayer, it follows the frames played: tick k of playback owns the samples
// [round(k * 44100 / rate), round((k + 1) * 44100 / rate)), event sounds start at the
// interval of the frame that starts them, and a stream block plays from its frame's interval.
// Everything playing is described by its start time, so the samples of a tick depend only on
// the frames played since the last reset: a replay or a seek gives the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"

namespace swf {

// The movie defines event sounds or its main timeline streams sound: what MovieSound plays.
bool MovieHasSound(const Movie& movie);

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

    // Sounds still audible (event sounds and the stream).
    std::size_t ActiveVoices() const { return voices_.size() + (stream_ ? 1 : 0); }

  private:
    struct Voice {
        std::shared_ptr<const SoundCharacter> sound;
        std::uint64_t start = 0;  // first sample of its playback
        std::uint64_t in = 0, out = 0;
        std::uint64_t length = 0;  // samples played in all, loops included
        const std::vector<EnvelopePoint>* envelope = nullptr;  // owned by the movie
    };
    struct StreamVoice {
        std::shared_ptr<const SoundStream> stream;
        std::uint64_t start = 0;  // tick interval it (re)started in
        std::size_t offset = 0;   // track position played at `start`
        std::size_t end = 0;      // track position where it stops
    };

    std::uint64_t IntervalStart(std::uint64_t tick) const;
    void StartSound(const SoundStart& start);
    void PlayStreamBlock(const std::shared_ptr<const SoundStream>& stream, std::uint32_t block);

    std::shared_ptr<const Movie> movie_;
    double framesPerSecond_;
    std::uint64_t tick_ = 0;
    std::vector<Voice> voices_;
    std::unique_ptr<StreamVoice> stream_;
};

}  // namespace swf
