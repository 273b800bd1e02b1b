// The sound track of a conversion. The movie's frames are played a second time on a timeline of
// their own (display lists only, nothing drawn), the engine mixes each frame's sound, and the
// mixed track is cut into one piece per video frame by the video's own clock. Sound therefore
// follows the movie's time: with a resampled video rate it stays in sync however many video
// frames show one movie frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BMP2AVI.h"
#include "swf/TimelinePlayer.h"
#include "swf/sound/MovieSound.h"

namespace cli {

class ConvertSound {
  public:
    static constexpr int kSampleRate = swf::MovieSound::kSampleRate;
    static constexpr int kChannels = swf::MovieSound::kChannels;

    // Movie frames from `from` on pass at `movieFramesPerSecond`; video frames at `videoPace`
    // (Rate / Scale per second).
    ConvertSound(std::shared_ptr<const swf::Movie> movie, int from, double movieFramesPerSecond,
                 TStreamRate videoPace);

    // The interleaved samples of video frame `videoFrame`, asked for in order from 0: the
    // track from round(i * 44100 / video rate) up to that of the next frame.
    const std::vector<std::int16_t>& FrameSamples(int videoFrame);

  private:
    std::uint64_t VideoFrameStart(std::uint64_t videoFrame) const;
    void MixNextMovieFrame();

    swf::TimelinePlayer player_;
    swf::MovieSound sound_;
    TStreamRate videoPace_;
    bool started_ = false;
    std::vector<std::int16_t> mixed_;  // mixed, not yet handed out
    std::vector<std::int16_t> frame_;
    std::vector<std::int16_t> out_;
    std::uint64_t handedOut_ = 0;  // sample pairs handed out so far
};

}  // namespace cli
