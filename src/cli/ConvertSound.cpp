/*
 * Produces the sound for each video frame. It steps a second player through the movie, lets the
 * sound engine mix each movie frame into a running buffer, and hands out as many sample pairs as
 * the video clock assigns to the next frame. Samples mixed but not yet handed out wait in mixed_
 * for later frames.
 */
#include "cli/ConvertSound.h"

#include <algorithm>
#include <cmath>

namespace cli {

ConvertSound::ConvertSound(std::shared_ptr<const swf::Movie> movie, int from,
                           double movieFramesPerSecond, TStreamRate videoPace)
    : player_(movie), sound_(movie, movieFramesPerSecond), videoPace_(videoPace) {
    // Past the last frame the movie stands still, as the video's last frame does.
    player_.loop = false;
    player_.SetObserver(&sound_);
    player_.GotoFrame(static_cast<std::uint32_t>(std::max(from, 0)));
}

std::uint64_t ConvertSound::VideoFrameStart(std::uint64_t videoFrame) const {
    // Example: at Rate 30000 and Scale 1001, frame 1 starts at round(44100 * 1001 / 30000) =
    // round(1471.47) = 1471.
    return static_cast<std::uint64_t>(std::llround(
        static_cast<long double>(videoFrame) * kSampleRate * videoPace_.Scale / videoPace_.Rate));
}

void ConvertSound::MixNextMovieFrame() {
    // The first call mixes the frame that GotoFrame reached in the constructor. Each later call
    // advances one frame before mixing.
    if (started_) player_.Tick();
    started_ = true;
    sound_.MixFrame(frame_);
    mixed_.insert(mixed_.end(), frame_.begin(), frame_.end());
}

const std::vector<std::int16_t>& ConvertSound::FrameSamples(int videoFrame) {
    const std::uint64_t end = VideoFrameStart(static_cast<std::uint64_t>(videoFrame) + 1);
    // wanted is the gap between the next frame's start and the pairs already handed out, clamped
    // at 0. Rounding makes neighbouring frames differ by one pair: 1471 pairs for frame 0, then
    // 1472 for frame 1.
    const std::size_t wanted = static_cast<std::size_t>(end - std::min(end, handedOut_));
    while (mixed_.size() < wanted * kChannels) MixNextMovieFrame();
    out_.assign(mixed_.begin(), mixed_.begin() + static_cast<std::ptrdiff_t>(wanted * kChannels));
    mixed_.erase(mixed_.begin(), mixed_.begin() + static_cast<std::ptrdiff_t>(wanted * kChannels));
    handedOut_ += wanted;
    return out_;
}

}  // namespace cli
