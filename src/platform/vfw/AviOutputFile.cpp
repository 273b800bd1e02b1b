/*
 * Writes an AVI file through libavformat's AVI muxer in three phases: streams are declared and
 * given codec parameters, the header is written on the first packet or by an explicit
 * BeginWriting, and Finish writes the trailer and closes the file. Three flags carry the state
 * between calls: writing_ bars further stream changes once the header attempt has begun, failed_
 * records any write error, and finished_ makes closing happen once. Any path that ends without a
 * complete file, including destruction before Finish, goes through CloseAndDelete, which removes
 * the file from disk.
 */
#include "platform/vfw/AviOutputFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

#include "platform/vfw/CompressorCatalogue.h"

namespace vfw {
namespace {

// AVI stream headers give time as dwScale/dwRate seconds per frame or sample, and the reduced
// fraction becomes the stream time base: scale 2, rate 50 gives 1/25.
AVRational ReducedDuration(const AVISTREAMINFOA& info) {
    AVRational duration{};
    av_reduce(&duration.num, &duration.den, info.dwScale, info.dwRate, INT32_MAX);
    return duration;
}

}  // namespace

HRESULT AviOutputFile::Create(const std::string& path, std::unique_ptr<AviOutputFile>& file) {
    // The out parameter is cleared first so that, on any failure, the caller holds no object.
    file.reset();
    std::unique_ptr<AviOutputFile> created(new AviOutputFile);
    created->path_ = path;
    if (avformat_alloc_output_context2(&created->format_, nullptr, "avi", nullptr) < 0) {
        // Nothing was opened, so there is nothing to close or delete.
        created->finished_ = true;
        return AVIERR_MEMORY;
    }
    // Named as a file outright, so that a path such as "a:b.avi" is not taken for a protocol.
    std::string url = "file:" + path;
    if (path.empty() || avio_open(&created->format_->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) {
        // Setting finished_ here keeps the destructor from deleting a file at a path this object
        // never opened, while the destructor still frees the context.
        created->finished_ = true;
        return AVIERR_FILEOPEN;
    }
    // Uncompressed frames arrive as device-independent bitmaps, bottom row first.
    av_opt_set_int(created->format_->priv_data, "flipped_raw_rgb", 1, 0);
    file = std::move(created);
    return AVIERR_OK;
}

AviOutputFile::~AviOutputFile() {
    // An unfinished file is taken as incomplete and removed; Finish and a failed Create both set
    // finished_ to skip this.
    if (!finished_) CloseAndDelete();
    avformat_free_context(format_);
}

HRESULT AviOutputFile::AddStream(const AVISTREAMINFOA& info, int& index) {
    // The stream layout is fixed once the header write has begun.
    if (writing_ || finished_) return AVIERR_UNSUPPORTED;
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (stream == nullptr) return AVIERR_MEMORY;
    // Stream ticks are whole frames or samples, so packets rescaled to this time base count
    // frames: scale 1, rate 30 gives ticks of 1/30 second.
    stream->time_base = ReducedDuration(info);
    AVCodecParameters* codec = stream->codecpar;
    if (info.fccType == streamtypeAUDIO) {
        // The codec comes with the stream's format.
        codec->codec_type = AVMEDIA_TYPE_AUDIO;
        // The audio codec is filled in later by SetPcmAudio or SetStreamCodec; only the time base
        // comes from the header.
        index = stream->index;
        infos_.push_back(info);
        return AVIERR_OK;
    }
    // This is the inverse of the frame duration: a time base of 1/25 gives 25 frames per second.
    stream->avg_frame_rate = av_inv_q(stream->time_base);
    // Until a compressor sets the real codec, the stream header's own handler and frame decide.
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    const InstalledCompressor* compressor = FindCompressor(info.fccHandler);
    // With an unknown handler the stream stays raw video with tag 0, so the AVI muxer stores it
    // uncompressed.
    codec->codec_id = compressor != nullptr ? compressor->codec->id : AV_CODEC_ID_RAWVIDEO;
    codec->codec_tag = compressor != nullptr ? compressor->entry->code : 0;
    // A rectangle whose edges are inverted gives a size of 0 instead of a negative one.
    codec->width = std::max(0, info.rcFrame.right - info.rcFrame.left);
    codec->height = std::max(0, info.rcFrame.bottom - info.rcFrame.top);
    // The array is one byte longer than szName, so it stays terminated even when szName is full.
    char name[sizeof info.szName + 1] = {};
    std::copy(std::begin(info.szName), std::end(info.szName), name);
    if (name[0] != '\0') av_dict_set(&stream->metadata, "title", name, 0);
    index = stream->index;
    // Every successful call pushes exactly one entry, so positions in infos_ match stream indices,
    // which FrameDuration relies on.
    infos_.push_back(info);
    return AVIERR_OK;
}

AVRational AviOutputFile::FrameDuration(int index) const {
    // at() throws std::out_of_range for an index that no AddStream call returned.
    return ReducedDuration(infos_.at(static_cast<std::size_t>(index)));
}

HRESULT AviOutputFile::SetStreamCodec(int index, const AVCodecContext* encoder, FOURCC handler) {
    if (writing_ || finished_) return AVIERR_UNSUPPORTED;
    AVStream* stream = format_->streams[index];
    // Copies the opened encoder's parameters, including any extradata, so the header describes
    // what the encoder actually emits.
    if (avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return AVIERR_MEMORY;
    // The handler replaces whatever tag the encoder chose, so the file names the compressor that
    // was asked for.
    stream->codecpar->codec_tag = handler;
    return AVIERR_OK;
}

HRESULT AviOutputFile::SetRawVideo(int index, const BITMAPINFOHEADER& format) {
    if (writing_ || finished_) return AVIERR_UNSUPPORTED;
    AVCodecParameters* codec = format_->streams[index]->codecpar;
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    codec->codec_id = AV_CODEC_ID_RAWVIDEO;
    codec->codec_tag = 0;  // stored as BI_RGB
    // Any bit count other than 32 is taken as 24-bit.
    codec->format = format.biBitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    codec->bits_per_coded_sample = format.biBitCount;
    codec->width = format.biWidth;
    codec->height = format.biHeight;
    return AVIERR_OK;
}

HRESULT AviOutputFile::SetPcmAudio(int index, const WAVEFORMATEX& format) {
    if (writing_ || finished_) return AVIERR_UNSUPPORTED;
    AVCodecParameters* codec = format_->streams[index]->codecpar;
    codec->codec_type = AVMEDIA_TYPE_AUDIO;
    codec->codec_id = AV_CODEC_ID_PCM_S16LE;
    codec->codec_tag = WAVE_FORMAT_PCM;
    codec->format = AV_SAMPLE_FMT_S16;
    codec->sample_rate = static_cast<int>(format.nSamplesPerSec);
    // Any earlier layout is released before it is replaced, so repeated calls do not leak.
    av_channel_layout_uninit(&codec->ch_layout);
    av_channel_layout_default(&codec->ch_layout, format.nChannels);
    codec->bits_per_coded_sample = 16;
    codec->block_align = format.nBlockAlign;
    // The product is widened to 64 bits before multiplying: 44100 samples/s at block align 4 gives
    // 1,411,200 bits/s.
    codec->bit_rate = std::int64_t{format.nSamplesPerSec} * format.nBlockAlign * 8;
    return AVIERR_OK;
}

HRESULT AviOutputFile::BeginWriting() {
    if (failed_ || finished_) return AVIERR_FILEWRITE;
    if (writing_) return AVIERR_OK;
    // writing_ is set before the attempt, so even a failed header blocks later stream changes, and
    // failed_ then stops every later write.
    writing_ = true;
    if (avformat_write_header(format_, nullptr) < 0) {
        failed_ = true;
        return AVIERR_FILEWRITE;
    }
    return AVIERR_OK;
}

HRESULT AviOutputFile::WritePacket(int index, AVPacket* packet, AVRational timeBase) {
    // The first packet triggers the header write; on later calls BeginWriting returns at once.
    if (HRESULT begun = BeginWriting(); begun != AVIERR_OK) return begun;
    AVStream* stream = format_->streams[index];
    packet->stream_index = index;
    // Moves timestamps from the caller's clock to the stream's ticks: pts 80 at 1/1000 becomes 2
    // at 1/25.
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    if (av_interleaved_write_frame(format_, packet) < 0) {
        failed_ = true;
        return AVIERR_FILEWRITE;
    }
    return AVIERR_OK;
}

bool AviOutputFile::Finish() {
    if (finished_) return !failed_;
    // BeginWriting is needed here too, because a file that received no packet has no header yet,
    // and the trailer cannot be written without one.
    bool complete = !failed_ && BeginWriting() == AVIERR_OK && av_write_trailer(format_) >= 0;
    if (complete) {
        // Closing does not report a failed final flush, so flush and look first.
        avio_flush(format_->pb);
        complete = format_->pb->error >= 0;
    }
    if (!complete) {
        failed_ = true;
        CloseAndDelete();
        return false;
    }
    // finished_ is set before closing so that the destructor does not delete the completed file.
    finished_ = true;
    avio_closep(&format_->pb);
    return true;
}

void AviOutputFile::CloseAndDelete() {
    // finished_ is set first so the destructor will not run this a second time.
    finished_ = true;
    avio_closep(&format_->pb);
    // Only a file this object created is removed, never a device it was pointed at.
    std::error_code ignored;
    // The error_code overloads keep a missing path or a failed removal from throwing, and their
    // result is ignored.
    if (std::filesystem::is_regular_file(path_, ignored)) std::filesystem::remove(path_, ignored);
}

}  // namespace vfw
