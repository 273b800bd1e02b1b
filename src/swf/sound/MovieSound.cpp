#include "swf/sound/MovieSound.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

constexpr std::int32_t kFullLevel = 32768;

// Envelope level of one channel at `position`: held before the first point and after the last,
// straight lines between points.
std::int32_t Level(const std::vector<EnvelopePoint>& points, std::uint64_t position, bool right) {
    auto value = [right](const EnvelopePoint& p) {
        return std::min<std::int32_t>(right ? p.right : p.left, kFullLevel);
    };
    if (points.empty()) return kFullLevel;
    if (position <= points.front().position) return value(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const EnvelopePoint& a = points[i - 1];
        const EnvelopePoint& b = points[i];
        if (position >= b.position) continue;
        const std::int64_t span = static_cast<std::int64_t>(b.position) - a.position;
        const std::int64_t done = static_cast<std::int64_t>(position) - a.position;
        return static_cast<std::int32_t>(value(a) + (value(b) - value(a)) * done / span);
    }
    return value(points.back());
}

}  // namespace

bool MovieHasSound(const Movie& movie) {
    if (movie.root.stream) return true;
    return std::any_of(movie.dictionary.begin(), movie.dictionary.end(), [](const auto& entry) {
        return entry.second->Kind() == CharacterKind::Sound;
    });
}

MovieSound::MovieSound(std::shared_ptr<const Movie> movie, double framesPerSecond)
    : movie_(std::move(movie)), framesPerSecond_(framesPerSecond > 0 ? framesPerSecond : 1) {}

std::uint64_t MovieSound::IntervalStart(std::uint64_t tick) const {
    return static_cast<std::uint64_t>(
        std::llround(static_cast<long double>(tick) * kSampleRate / framesPerSecond_));
}

void MovieSound::OnReset() {
    tick_ = 0;
    voices_.clear();
    stream_.reset();
}

void MovieSound::OnTick() {
    ++tick_;
    const std::uint64_t now = IntervalStart(tick_);
    std::erase_if(voices_, [now](const Voice& v) { return v.start + v.length <= now; });
    if (stream_ && stream_->offset + (now - stream_->start) >= stream_->end) stream_.reset();
}

void MovieSound::OnFrameEntered(const Timeline& timeline, const Frame& frame) {
    for (const auto& start : frame.sounds) StartSound(start);
    // Only the main timeline's stream is played; a sprite's stream would need one voice per
    // placed instance.
    if (frame.streamBlock && &timeline == &movie_->root && timeline.stream)
        PlayStreamBlock(timeline.stream, *frame.streamBlock);
}

void MovieSound::StartSound(const SoundStart& start) {
    const auto same = [&start](const Voice& v) { return v.sound == start.sound; };
    if (start.syncStop) {
        std::erase_if(voices_, same);
        return;
    }
    if (start.noMultiple && std::any_of(voices_.begin(), voices_.end(), same)) return;
    const std::uint64_t size = start.sound->Samples().Frames();
    Voice voice;
    voice.sound = start.sound;
    voice.start = IntervalStart(tick_);
    voice.out = std::min<std::uint64_t>(start.outPoint.value_or(size), size);
    voice.in = std::min<std::uint64_t>(start.inPoint.value_or(0), voice.out);
    voice.length = (voice.out - voice.in) * std::max<std::uint16_t>(start.loops, 1);
    voice.envelope = &start.envelope;
    if (voice.length > 0) voices_.push_back(voice);
}

void MovieSound::PlayStreamBlock(const std::shared_ptr<const SoundStream>& stream,
                                 std::uint32_t block) {
    const auto& decoded = stream->Decode();
    if (block >= decoded.blocks.size()) return;
    const auto& placement = decoded.blocks[block];
    const std::uint64_t now = IntervalStart(tick_);
    // A stream already playing this run goes on where it is, unless it has drifted by more than
    // a frame from where the block says the sound should be.
    if (stream_ && stream_->stream == stream && stream_->end == placement.runEnd) {
        const std::uint64_t at = stream_->offset + (now - stream_->start);
        const std::uint64_t frame = IntervalStart(tick_ + 1) - now;
        const std::uint64_t target = placement.start;
        if ((at > target ? at - target : target - at) <= frame) return;
    }
    if (placement.start >= placement.runEnd) {
        stream_.reset();
        return;
    }
    stream_ =
        std::make_unique<StreamVoice>(StreamVoice{stream, now, placement.start, placement.runEnd});
}

void MovieSound::MixFrame(std::vector<std::int16_t>& out) const {
    const std::uint64_t from = IntervalStart(tick_);
    const std::size_t count = FrameSampleCount();
    std::vector<std::int32_t> sum(count * kChannels, 0);
    for (const Voice& v : voices_) {
        const auto& samples = v.sound->Samples().samples;
        const std::uint64_t loopLength = v.out - v.in;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t played = from + i - v.start;
            if (played >= v.length) break;
            const std::size_t at = static_cast<std::size_t>(v.in + played % loopLength);
            const std::int32_t left = samples[2 * at], right = samples[2 * at + 1];
            if (v.envelope->empty()) {
                sum[2 * i] += left;
                sum[2 * i + 1] += right;
            } else {
                sum[2 * i] += left * Level(*v.envelope, played, false) / kFullLevel;
                sum[2 * i + 1] += right * Level(*v.envelope, played, true) / kFullLevel;
            }
        }
    }
    if (stream_) {
        const auto& samples = stream_->stream->Decode().track.samples;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t at = stream_->offset + (from + i - stream_->start);
            if (at >= stream_->end) break;
            sum[2 * i] += samples[2 * at];
            sum[2 * i + 1] += samples[2 * at + 1];
        }
    }
    out.resize(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], -32768, 32767));
}

}  // namespace swf
