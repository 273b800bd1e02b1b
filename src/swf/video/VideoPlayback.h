// The pictures of the video streams a renderer draws. Each stream keeps a decoder that moves
// forward through its frames; showing an earlier frame, or one past a later key frame, starts
// again from the nearest key frame before it, so any frame looks the same however it was
// reached. Pictures already made are kept, most recently used first, within a memory bound,
// and their pixel memory is reused for later pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "swf/BitmapCharacter.h"
#include "swf/video/VideoDecoder.h"
#include "swf/video/VideoStream.h"

namespace swf {

class FilteredPicture;

class VideoPlayback {
  public:
    // Pictures kept at once, in bytes; the picture last asked for is kept whatever its size.
    static constexpr std::size_t kDefaultCacheBytes = 64u * 1024 * 1024;
    // Streams with a live decoder; the least recently drawn one gives its decoder up.
    static constexpr std::size_t kMaxDecoders = 32;

    explicit VideoPlayback(std::size_t cacheBytes = kDefaultCacheBytes);
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // The picture `stream` shows at `ratio`, or null when it has none there (no frame yet, or
    // data that does not decode). Valid until the next call.
    const DecodedImage* PictureAt(const std::shared_ptr<const VideoStreamCharacter>& stream,
                                  std::uint16_t ratio);

    // Frames decoded since construction: shows how much work the cache saves.
    std::size_t FramesDecoded() const { return framesDecoded_; }

  private:
    struct StreamState {
        std::shared_ptr<const VideoStreamCharacter> stream;  // keeps the key below alive
        std::unique_ptr<VideoDecoder> decoder;
        std::unique_ptr<FilteredPicture> filtered;  // the decoder's picture, deblocked
        std::size_t next = 0;  // index of the frame the decoder would take next
        std::uint64_t lastUse = 0;
    };
    struct CachedPicture {
        std::shared_ptr<const VideoStreamCharacter> stream;
        std::size_t index = 0;
        DecodedImage image;
    };

    StreamState& StateOf(const std::shared_ptr<const VideoStreamCharacter>& stream);
    const DecodedImage* Cached(const VideoStreamCharacter* stream, std::size_t index);
    const DecodedImage* Decode(StreamState& state, std::size_t index);
    DecodedImage TakeSpareImage();
    void Trim();

    std::size_t cacheBytes_;
    std::unordered_map<const VideoStreamCharacter*, StreamState> streams_;
    std::list<CachedPicture> cache_;  // most recently used first
    std::size_t cachedBytes_ = 0;
    std::vector<DecodedImage> spare_;  // evicted pictures whose memory is reused
    std::uint64_t uses_ = 0;
    std::size_t framesDecoded_ = 0;
};

}  // namespace swf
