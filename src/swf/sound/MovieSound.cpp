/*
 * Mixes a movie's sounds into interleaved 16-bit frames, one tick of samples at a time. Frame
 * events start event sounds and stream blocks; OnTick advances the clock and drops finished or
 * orphaned voices, and MixFrame sums what sounds during the current tick. Event voices loop
 * between in and out points under an optional envelope. Stream voices follow a timeline's decoded
 * track and are resynced when they drift. Mixes, one global and one per group, scale and
 * cross-feed the channels, with a group's mix heard through the global one.
 */
#include "swf/sound/MovieSound.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

// Unity envelope level: a sample scaled by level / 32768.
constexpr std::int32_t kFullLevel = 32768;

// Envelope level of one channel at `position`: held before the first point and after the last,
// straight lines between points.
std::int32_t Level(const std::vector<EnvelopePoint>& points, std::uint64_t position, bool right) {
    auto value = [right](const EnvelopePoint& p) {
        return std::min<std::int32_t>(right ? p.right : p.left, kFullLevel);
    };
    // Example: points (0, 0) and (1000, 32768) at position 250 give 0 + 32768 * 250 / 1000 = 8192;
    // levels above full are held to full.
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

// A mix as factors: out left = in left * ll + in right * lr, out right = in right * rr + in
// left * rl. Percentages outside 0..100 are held to it, so that no script can turn a sound
// upside down or drive it past full scale.
struct Gains {
    // Identity: each channel passes through unchanged.
    double ll = 1, lr = 0, rl = 0, rr = 1;
};

Gains GainsOf(const MovieSound::Mix& mix) {
    // Volume scales all four factors: volume 50 with ll 100 gives ll 0.5.
    auto unit = [](std::int32_t percent) { return std::clamp(percent, 0, 100) / 100.0; };
    const double volume = unit(mix.volume);
    return {unit(mix.ll) * volume, unit(mix.lr) * volume, unit(mix.rl) * volume,
            unit(mix.rr) * volume};
}

// `inner` heard through `outer`.
Gains Chain(const Gains& outer, const Gains& inner) {
    // The matrix product outer × inner, so inner's cross-feed is applied first.
    return {outer.ll * inner.ll + outer.lr * inner.rl, outer.ll * inner.lr + outer.lr * inner.rr,
            outer.rl * inner.ll + outer.rr * inner.rl, outer.rl * inner.lr + outer.rr * inner.rr};
}

}  // namespace

bool MovieHasSound(const Movie& movie) {
    if (movie.root.stream) return true;
    // A movie has sound if its root or any sprite carries a stream, or it defines any sound.
    return std::any_of(movie.dictionary.begin(), movie.dictionary.end(), [](const auto& entry) {
        const Character& character = *entry.second;
        return character.Kind() == CharacterKind::Sound ||
               (character.Kind() == CharacterKind::Sprite &&
                static_cast<const SpriteCharacter&>(character).Frames().stream);
    });
}

std::shared_ptr<const SoundCharacter> ExportedSound(const Movie& movie, const std::string& name) {
    const auto named = movie.exportedNames.find(name);
    if (named == movie.exportedNames.end()) return nullptr;
    const auto defined = movie.dictionary.find(named->second);
    if (defined == movie.dictionary.end()) return nullptr;
    // Null when the name is not exported, its id is not defined, or it defines something other
    // than a sound.
    return std::dynamic_pointer_cast<const SoundCharacter>(defined->second);
}

MovieSound::MovieSound(std::shared_ptr<const Movie> movie, double framesPerSecond)
    : movie_(std::move(movie)), framesPerSecond_(framesPerSecond > 0 ? framesPerSecond : 1) {}

std::uint64_t MovieSound::IntervalStart(std::uint64_t tick) const {
    // Rounded from the tick count each time rather than summed per tick, so fractional samples per
    // tick never add up to drift.
    return static_cast<std::uint64_t>(
        std::llround(static_cast<long double>(tick) * kSampleRate / framesPerSecond_));
}

void MovieSound::OnReset() {
    tick_ = 0;
    voices_.clear();
    streams_.clear();
    mixes_.clear();
}

void MovieSound::OnTick() {
    ++tick_;
    const std::uint64_t now = IntervalStart(tick_);
    std::erase_if(voices_, [now](const Voice& v) { return v.start + v.length <= now; });
    // A sprite that entered no frame in the last tick was removed or stopped.
    std::erase_if(streams_, [&](const StreamVoice& v) {
        // A voice reaching its run end is dropped; so is a sprite's stream whose timeline entered
        // no frame in the tick before this one: entered 5 is dropped when tick_ reaches 7. The
        // root's stream is kept regardless.
        return v.offset + (now - v.start) >= v.end ||
               (v.timeline != &movie_->root && v.entered + 1 < tick_);
    });
}

void MovieSound::OnFrameEntered(const Timeline& timeline, const Frame& frame) {
    for (const auto& start : frame.sounds) StartSound(start);
    for (StreamVoice& voice : streams_)
        if (voice.timeline == &timeline) voice.entered = tick_;
    if (frame.streamBlock && timeline.stream) PlayStreamBlock(timeline, *frame.streamBlock);
}

bool MovieSound::Audible(const StreamVoice& voice) const {
    // A sprite's stream sounds only in ticks where its timeline entered a frame, so a stopped
    // sprite falls silent at once.
    return voice.timeline == &movie_->root || voice.entered == tick_;
}

void MovieSound::Start(const SoundStart& start, const void* group) {
    // The caller's start does not outlive the call: its envelope is not kept.
    SoundStart flat = start;
    // Voices keep a pointer to their envelope, which for frame sounds points into the frame; a
    // script's start would leave that pointer dangling.
    flat.envelope.clear();
    StartSound(flat, group);
}

void MovieSound::Stop(const SoundCharacter* sound, const void* group) {
    // Stopping everything also ends streams; otherwise only event voices go, a null sound or group
    // matching any.
    if (sound == nullptr && group == nullptr) {
        voices_.clear();
        streams_.clear();
        return;
    }
    std::erase_if(voices_, [sound, group](const Voice& v) {
        return (!sound || v.sound.get() == sound) && (!group || v.group == group);
    });
}

void MovieSound::SetMix(const void* group, const Mix& mix) {
    // At most one mix per group; the null group holds the global mix.
    std::erase_if(mixes_, [group](const auto& entry) { return entry.first == group; });
    mixes_.emplace_back(group, mix);
}

void MovieSound::StartSound(const SoundStart& start, const void* group) {
    // A sound named by export is looked up now: the names may come after the tag that starts it.
    const std::shared_ptr<const SoundCharacter> sound =
        start.sound ? start.sound : ExportedSound(*movie_, start.exportedName);
    if (!sound) return;
    const auto same = [&sound](const Voice& v) { return v.sound == sound; };
    // A sync-stop silences every voice of the sound and starts nothing.
    if (start.syncStop) {
        std::erase_if(voices_, same);
        return;
    }
    if (start.noMultiple && std::any_of(voices_.begin(), voices_.end(), same)) return;
    const std::uint64_t size = sound->Samples().Frames();
    Voice voice;
    voice.sound = sound;
    voice.start = IntervalStart(tick_);
    // Out is held to the sound's length and in to out. Example: in 100, out 1100 and 3 loops give
    // length 3000; zero loops counts as one.
    voice.out = std::min<std::uint64_t>(start.outPoint.value_or(size), size);
    voice.in = std::min<std::uint64_t>(start.inPoint.value_or(0), voice.out);
    voice.length = (voice.out - voice.in) * std::max<std::uint16_t>(start.loops, 1);
    static const std::vector<EnvelopePoint> kFlat;
    // Voices with no envelope share one empty list, so the envelope pointer is never null.
    voice.envelope = start.envelope.empty() ? &kFlat : &start.envelope;
    voice.group = group;
    // A sound with in equal to out adds no voice; MixFrame's modulo relies on every voice being
    // longer than zero.
    if (voice.length > 0) voices_.push_back(voice);
}

void MovieSound::PlayStreamBlock(const Timeline& timeline, std::uint32_t block) {
    const auto& stream = timeline.stream;
    const auto& decoded = stream->Decode();
    // A block number past the decoded blocks is ignored.
    if (block >= decoded.blocks.size()) return;
    const auto& placement = decoded.blocks[block];
    const std::uint64_t now = IntervalStart(tick_);
    auto voice = std::find_if(streams_.begin(), streams_.end(),
                              [&](const StreamVoice& v) { return v.timeline == &timeline; });
    // A stream already playing this run goes on where it is, unless it has drifted by more than
    // a frame from where the block says the sound should be.
    if (voice != streams_.end() && voice->end == placement.runEnd) {
        const std::uint64_t at = voice->offset + (now - voice->start);
        const std::uint64_t frame = IntervalStart(tick_ + 1) - now;
        const std::uint64_t target = placement.start;
        // Drift is measured against one tick's worth of samples: at 10000 with a target of 10500
        // and 1837 samples per tick, the voice plays on.
        if ((at > target ? at - target : target - at) <= frame) return;
    }
    if (voice != streams_.end()) streams_.erase(voice);
    // The old voice is replaced; a block that starts at or after its run's end leaves the stream
    // silent.
    if (placement.start >= placement.runEnd) return;
    streams_.push_back(
        StreamVoice{&timeline, tick_, stream, now, placement.start, placement.runEnd});
}

void MovieSound::MixFrame(std::vector<std::int16_t>& out) const {
    const std::uint64_t from = IntervalStart(tick_);
    const std::size_t count = FrameSampleCount();
    // Summed in 32 bits so that voices can overlap before the final clamp.
    std::vector<std::int32_t> sum(count * kChannels, 0);
    const auto mixOf = [this](const void* group) -> const Mix* {
        for (const auto& [owner, mix] : mixes_)
            if (owner == group) return &mix;
        return nullptr;
    };
    const Mix* globalMix = mixOf(nullptr);
    const Gains global = globalMix ? GainsOf(*globalMix) : Gains{};
    // With no global mix, voices without a group mix are added unscaled, skipping the
    // floating-point path.
    const bool plain = !globalMix;
    auto add = [&sum](std::size_t i, std::int32_t left, std::int32_t right, const Gains* g) {
        if (!g) {
            sum[2 * i] += left;
            sum[2 * i + 1] += right;
            return;
        }
        sum[2 * i] += static_cast<std::int32_t>(std::lround(left * g->ll + right * g->lr));
        sum[2 * i + 1] += static_cast<std::int32_t>(std::lround(right * g->rr + left * g->rl));
    };
    for (const Voice& v : voices_) {
        const auto& samples = v.sound->Samples().samples;
        const std::uint64_t loopLength = v.out - v.in;
        const Mix* own = v.group ? mixOf(v.group) : nullptr;
        const Gains gains = own ? Chain(global, GainsOf(*own)) : global;
        const Gains* heard = plain && !own ? nullptr : &gains;
        for (std::size_t i = 0; i < count; ++i) {
            // Counted from the voice's start, so the envelope spans all loops rather than
            // restarting each loop.
            const std::uint64_t played = from + i - v.start;
            if (played >= v.length) break;
            // Wraps within the in..out loop; loopLength is non-zero for every stored voice.
            const std::size_t at = static_cast<std::size_t>(v.in + played % loopLength);
            std::int32_t left = samples[2 * at], right = samples[2 * at + 1];
            if (!v.envelope->empty()) {
                left = left * Level(*v.envelope, played, false) / kFullLevel;
                right = right * Level(*v.envelope, played, true) / kFullLevel;
            }
            add(i, left, right, heard);
        }
    }
    for (const StreamVoice& stream : streams_) {
        if (!Audible(stream)) continue;
        const auto& samples = stream.stream->Decode().track.samples;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t at = stream.offset + (from + i - stream.start);
            if (at >= stream.end) break;
            // Streams are heard only through the global mix; group mixes apply to event voices
            // alone.
            add(i, samples[2 * at], samples[2 * at + 1], plain ? nullptr : &global);
        }
    }
    out.resize(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], -32768, 32767));
}

}  // namespace swf
