/*
 * Turns a stream and a ratio into a converted picture. PictureAt maps the ratio to a frame index
 * and looks in the picture cache; otherwise it drives the stream's decoder from the right frame,
 * deblocks a Sorenson picture when asked, crops VP6 padding and converts the result. Decoders live
 * in streams_, keyed by the character's address and evicted least recently used. Pictures live in
 * cache_, most recent first, trimmed to a byte bound, and evicted pixel buffers wait in spare_ for
 * reuse.
 */
#include "swf/video/VideoPlayback.h"

#include <algorithm>

#include "swf/video/Deblocking.h"
#include "swf/video/VideoPicture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace swf {

namespace {

// Evicted pictures kept for their memory.
constexpr std::size_t kMaxSpares = 4;

// Counts capacity rather than size, since a reused buffer may hold more memory than its picture
// needs.
std::size_t BytesOf(const DecodedImage& image) {
    return image.pixels.capacity();
}

// The part of a decoded picture that is shown. VP6 codes whole 16-pixel blocks: a stream
// declared a little smaller than its coded pictures shows their top-left part.
void VisibleSize(const VideoStreamCharacter::Settings& s, const AVFrame& picture, int& width,
                 int& height) {
    width = picture.width;
    height = picture.height;
    const bool vp6 = s.codec == static_cast<std::uint8_t>(VideoCodec::Vp6) ||
                     s.codec == static_cast<std::uint8_t>(VideoCodec::Vp6Alpha);
    if (!vp6) return;
    // Example: a declared 300 with a coded 304 shows 300; a coded 320 differs by 20 and keeps 320.
    if (s.width > 0 && s.width < width && width - s.width < 16) width = s.width;
    if (s.height > 0 && s.height < height && height - s.height < 16) height = s.height;
}

bool WantsDeblocking(const VideoStreamCharacter::Settings& s, const VideoFrameData& frame,
                     int& quantiser) {
    if (s.codec != static_cast<std::uint8_t>(VideoCodec::SorensonH263)) return false;
    if (s.deblocking == Deblocking::Off) return false;
    const auto header = ReadH263PictureHeader(frame.bytes);
    if (!header) return false;
    quantiser = header->quantiser;
    // Off has already returned, On forces filtering, and otherwise the picture header's own flag
    // decides; an unreadable header means no filtering.
    return s.deblocking == Deblocking::On || header->deblocking;
}

}  // namespace

// A writable copy of a decoder's picture, kept between frames so that its memory is reused.
class FilteredPicture {
  public:
    FilteredPicture() : frame_(av_frame_alloc()) {}
    ~FilteredPicture() { av_frame_free(&frame_); }
    FilteredPicture(const FilteredPicture&) = delete;
    FilteredPicture& operator=(const FilteredPicture&) = delete;

    // The decoded YUV picture with the deblocking filter run over it, or null.
    const AVFrame* Deblocked(const AVFrame& picture, int quantiser) {
        if (!frame_ || picture.format != AV_PIX_FMT_YUV420P) return nullptr;
        // The buffer is reallocated only when size or format changes, so frames of the same size
        // reuse it.
        if (frame_->width != picture.width || frame_->height != picture.height ||
            frame_->format != picture.format) {
            av_frame_unref(frame_);
            frame_->width = picture.width;
            frame_->height = picture.height;
            frame_->format = picture.format;
            if (av_frame_get_buffer(frame_, 0) < 0) {
                av_frame_unref(frame_);
                return nullptr;
            }
        }
        // The filter works on this copy and leaves the decoder's frame as it was decoded.
        if (av_frame_copy(frame_, &picture) < 0) return nullptr;
        for (int plane = 0; plane < 3; ++plane) {
            // Chroma planes are half size rounded up: a 175-pixel-wide picture has 88-pixel chroma
            // rows.
            const int shift = plane == 0 ? 0 : 1;
            DeblockPlane({frame_->data[plane], frame_->linesize[plane],
                          (picture.width + shift) >> shift, (picture.height + shift) >> shift},
                         quantiser);
        }
        return frame_;
    }

  private:
    AVFrame* frame_;
};

VideoPlayback::VideoPlayback(std::size_t cacheBytes) : cacheBytes_(cacheBytes) {}
VideoPlayback::~VideoPlayback() = default;

const DecodedImage* VideoPlayback::PictureAt(
    const std::shared_ptr<const VideoStreamCharacter>& stream, std::uint16_t ratio) {
    if (!stream || !stream->Decodable()) return nullptr;
    const auto index = stream->FrameAt(ratio);
    if (!index) return nullptr;
    // A cache hit needs no decoder, so it leaves the stream's lastUse as it was.
    if (const DecodedImage* hit = Cached(stream.get(), *index)) return hit;
    return Decode(StateOf(stream), *index);
}

VideoPlayback::StreamState& VideoPlayback::StateOf(
    const std::shared_ptr<const VideoStreamCharacter>& stream) {
    auto it = streams_.find(stream.get());
    if (it == streams_.end()) {
        // Erasing a state frees its decoder and filtered picture; cached pictures hold their own
        // stream pointer and stay valid.
        if (streams_.size() >= kMaxDecoders) {
            const auto oldest = std::min_element(
                streams_.begin(), streams_.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            streams_.erase(oldest);
        }
        StreamState state;
        state.stream = stream;
        state.decoder = std::make_unique<VideoDecoder>(stream->GetSettings().codec);
        it = streams_.emplace(stream.get(), std::move(state)).first;
    }
    it->second.lastUse = ++uses_;
    return it->second;
}

const DecodedImage* VideoPlayback::Cached(const VideoStreamCharacter* stream, std::size_t index) {
    const auto it = std::find_if(cache_.begin(), cache_.end(), [&](const CachedPicture& c) {
        return c.stream.get() == stream && c.index == index;
    });
    if (it == cache_.end()) return nullptr;
    // Moving the node to the front keeps its address, so the returned pointer survives the
    // reordering.
    cache_.splice(cache_.begin(), cache_, it);
    return &cache_.front().image;
}

const DecodedImage* VideoPlayback::Decode(StreamState& state, std::size_t index) {
    VideoDecoder& decoder = *state.decoder;
    if (!decoder.Ready()) return nullptr;
    const auto& frames = state.stream->Frames();
    const std::size_t key = state.stream->KeyFrameAtOrBefore(index);
    // Going on from where the decoder stands gives the same picture as starting again at the
    // key frame only when no key frame lies between.
    std::size_t from = state.next;
    // Example with key frames at 10 and 20 and next at 12: asking for 15 goes on from 12, asking
    // for 25 restarts at 20, and asking for 11 restarts at 10.
    if (from <= key || from > index) {
        decoder.Restart();
        from = key;
    }
    for (std::size_t i = from; i <= index; ++i) {
        // A frame that fails to decode leaves the previous picture in place, and decoding goes on
        // with the next frame.
        decoder.Decode(frames[i].bytes, frames[i].key);
        ++framesDecoded_;
    }
    state.next = index + 1;
    const AVFrame* picture = decoder.Picture();
    if (!picture) return nullptr;
    int quantiser = 1;
    if (WantsDeblocking(state.stream->GetSettings(), frames[index], quantiser)) {
        if (!state.filtered) state.filtered = std::make_unique<FilteredPicture>();
        // If deblocking cannot be done, the unfiltered picture is shown instead.
        if (const AVFrame* deblocked = state.filtered->Deblocked(*picture, quantiser)) {
            picture = deblocked;
        }
    }

    int width = 0, height = 0;
    VisibleSize(state.stream->GetSettings(), *picture, width, height);
    DecodedImage image = TakeSpareImage();
    // A failed conversion caches nothing and returns null.
    if (!ConvertPicture(*picture, width, height, image)) return nullptr;
    cachedBytes_ += BytesOf(image);
    cache_.push_front({state.stream, index, std::move(image)});
    // Trim never drops the front entry, so the pointer returned below stays valid until the next
    // call.
    Trim();
    return &cache_.front().image;
}

DecodedImage VideoPlayback::TakeSpareImage() {
    if (spare_.empty()) return {};
    DecodedImage image = std::move(spare_.back());
    spare_.pop_back();
    return image;
}

void VideoPlayback::Trim() {
    // Evicts from the back, the least recently used, until within the bound or only one picture is
    // left; buffers beyond kMaxSpares are freed rather than kept.
    while (cache_.size() > 1 && cachedBytes_ > cacheBytes_) {
        cachedBytes_ -= BytesOf(cache_.back().image);
        if (spare_.size() < kMaxSpares) spare_.push_back(std::move(cache_.back().image));
        cache_.pop_back();
    }
}

}  // namespace swf
