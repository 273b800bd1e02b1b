// The AVI file services: COM-style reference-counted file and stream objects over an
// AviOutputFile, with compressed streams that encode every frame or sample written to them and
// plain streams that store uncompressed frames and PCM as they come.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

#include "platform/vfw/AudioEncoder.h"
#include "platform/vfw/AviOutputFile.h"
#include "platform/vfw/CompressorCatalogue.h"
#include "platform/vfw/FrameEncoder.h"
#include "platform/vfw/HandleTable.h"
#include "platform/vfw/Vfw.h"

namespace vfw {

// One output file, shared through shared_ptr by the file handle and by every stream created on it.
class AviFileObject {
  public:
    explicit AviFileObject(std::unique_ptr<AviOutputFile> writer) : output(std::move(writer)) {}

    std::unique_ptr<AviOutputFile> output;
    // The caller's references plus one for every stream still open on the file.
    ULONG references = 1;
};

class AviStreamObject {
  public:
    AviStreamObject(std::shared_ptr<AviFileObject> owner, int streamIndex, bool isAudio)
        : file(std::move(owner)), index(streamIndex), audio(isAudio) {}
    ~AviStreamObject() { av_buffer_pool_uninit(&framePool); }

    // Shared ownership keeps the file object alive after the handle table drops it, for streams
    // released later.
    std::shared_ptr<AviFileObject> file;
    // The output stream number from AddStream; a compressed stream copies its source's number, so
    // both address the same stream in the file.
    int index;
    bool audio;
    // The caller's references plus one for a compressed stream made over this one.
    ULONG references = 1;

    // Compressed streams only: the stream the frames go into, and its compressor.
    std::shared_ptr<AviStreamObject> source;
    // Set only for compressed video, so plain streams and compressed audio streams both have it
    // null; AVIStreamWrite relies on this to send compressed audio through WriteAudio.
    const InstalledCompressor* compressor = nullptr;
    StreamOptions options;
    std::unique_ptr<FrameEncoder> encoder;
    // Next frame number (video) or sample block number (audio) a write must start at; writes must
    // arrive in order without gaps.
    std::int64_t nextPosition = 0;
    // Compressed audio streams only: the format to encode into, and its encoder.
    WAVEFORMATEX audioTarget{};
    std::unique_ptr<AudioEncoder> audioEncoder;
    // Plain streams only: whether a compressed stream feeds this one (at most one can), and
    // the format frames or samples are stored in once it is set.
    bool fed = false;
    bool formatSet = false;
    std::size_t frameBytes = 0;  // video: bytes of one frame
    WAVEFORMATEX pcm{};          // audio
    // Frames wait in the file's interleaving queue, so each is copied into a pooled buffer.
    AVBufferPool* framePool = nullptr;
};

namespace {

// Every public entry point locks it before touching the two handle tables or any object found in
// them.
std::recursive_mutex lock;
// Maps opaque handles to objects; Find gives null for a handle not in the table, which the entry
// points turn into AVIERR_BADHANDLE or 0.
HandleTable<AviFileObject> files;
HandleTable<AviStreamObject> streams;

HRESULT WriteEncoded(AviStreamObject& stream, AVPacket* packet) {
    return stream.file->output->WritePacket(stream.index, packet,
                                            stream.encoder->Context()->time_base);
}

// One sample as a time base: at 44100 Hz, a packet pts of 44100 means one second.
AVRational SampleDuration(const WAVEFORMATEX& format) {
    return {1, static_cast<int>(format.nSamplesPerSec)};
}

// Passes on the frames the encoder still holds; a failure leaves the file incomplete.
void FinishEncoder(AviStreamObject& stream) {
    // Once the output has failed, no further packets are sent into it.
    if (stream.file->output->Failed()) return;
    HRESULT finished = AVIERR_OK;
    // A stream holds at most one of the two encoders; plain streams hold neither, so for them
    // `finished` stays AVIERR_OK.
    if (stream.encoder != nullptr)
        finished =
            stream.encoder->Finish([&](AVPacket* packet) { return WriteEncoded(stream, packet); });
    if (stream.audioEncoder != nullptr)
        finished = stream.audioEncoder->Finish([&](AVPacket* packet) {
            return stream.file->output->WritePacket(stream.index, packet,
                                                    SampleDuration(stream.audioTarget));
        });
    if (finished != AVIERR_OK) stream.file->output->MarkFailed();
}

ULONG ReleaseFile(AviFileObject& file) {
    // A stream released after its file was finished arrives here with 0 references; this guard
    // keeps output->Finish and Remove from running a second time.
    if (file.references == 0) return 0;
    if (--file.references > 0) return file.references;
    // Released more often than referenced while streams are still open: their frames are
    // passed on before the index is written.
    streams.ForEach([&](AviStreamObject& stream) {
        if (stream.file.get() == &file) FinishEncoder(stream);
    });
    file.output->Finish();
    // Only the table's share goes; streams still holding the shared_ptr keep the object valid
    // until their own release.
    files.Remove(&file);
    return 0;
}

ULONG ReleaseStream(AviStreamObject& stream) {
    if (stream.references == 0) return 0;
    if (--stream.references > 0) return stream.references;
    // `keep` holds the object alive through the rest of this function, since removal drops the
    // table's share.
    std::shared_ptr<AviStreamObject> keep = streams.Remove(&stream);
    // The stream's own encoder is drained before its source or file reference is dropped, so its
    // packets reach the file while it is still open.
    FinishEncoder(stream);
    // A compressed stream holds one reference on its source (taken in AVIMakeCompressedStream),
    // and a plain stream holds one on its file (taken in AVIFileCreateStreamA); each is returned
    // here.
    if (stream.source != nullptr)
        ReleaseStream(*stream.source);
    else
        ReleaseFile(*stream.file);
    return 0;
}

// A frame that could not be stored leaves the file incomplete, so it is not kept.
HRESULT Failing(AviStreamObject& stream, HRESULT result) {
    // Marks the whole file as failed, then returns the caller's code unchanged.
    stream.file->output->MarkFailed();
    return result;
}

std::size_t ColourCount(const BITMAPINFOHEADER& header) {
    // Only palettised formats have a colour table. Example: 8 bits with biClrUsed 0 gives 256
    // entries; 24 or 32 bits give none.
    if (header.biBitCount > 8) return 0;
    return header.biClrUsed != 0 ? header.biClrUsed : std::size_t{1} << header.biBitCount;
}

// A plain video stream stores uncompressed bottom-up frames as they come.
HRESULT SetPlainVideoFormat(AviStreamObject& stream, LONG lPos, const void* lpFormat,
                            LONG cbFormat) {
    // A plain stream that feeds a compressed one takes no format itself; the compressed stream
    // declares the stream's codec.
    if (stream.fed) return AVIERR_UNSUPPORTED;
    if (lpFormat == nullptr || cbFormat < static_cast<LONG>(sizeof(BITMAPINFOHEADER)))
        return Failing(stream, AVIERR_BADPARAM);
    BITMAPINFOHEADER header;
    std::memcpy(&header, lpFormat, sizeof header);
    // A repeated format is accepted only if its frame size equals the one already stored.
    if (stream.formatSet)
        return DibImageSize(header) == stream.frameBytes ? AVIERR_OK
                                                         : Failing(stream, AVIERR_UNSUPPORTED);
    // The first format must be given at position 0, before any frame.
    if (lPos != 0) return Failing(stream, AVIERR_BADPARAM);
    if (header.biSize < sizeof header || header.biCompression != 0 || header.biWidth <= 0 ||
        header.biHeight <= 0 || (header.biBitCount != 24 && header.biBitCount != 32))
        return Failing(stream, AVIERR_BADFORMAT);
    if (HRESULT set = stream.file->output->SetRawVideo(stream.index, header); set != AVIERR_OK)
        return Failing(stream, set);
    // The pool hands out buffers of exactly one frame, which WritePlainFrame fills.
    stream.frameBytes = DibImageSize(header);
    stream.framePool = av_buffer_pool_init(stream.frameBytes, nullptr);
    if (stream.framePool == nullptr) return Failing(stream, AVIERR_MEMORY);
    stream.formatSet = true;
    return AVIERR_OK;
}

bool IsPcm16(const WAVEFORMATEX& format) {
    // nBlockAlign must equal 2 bytes per channel: 2 for mono, 4 for stereo.
    return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 &&
           format.nChannels >= 1 && format.nChannels <= 2 && format.nSamplesPerSec > 0 &&
           format.nSamplesPerSec <= 192000 && format.nBlockAlign == 2 * format.nChannels;
}

// A plain audio stream stores 16-bit PCM; a compressed one opens its encoder for it.
HRESULT SetAudioFormat(AviStreamObject& stream, LONG lPos, const void* lpFormat, LONG cbFormat) {
    if (stream.fed) return AVIERR_UNSUPPORTED;
    if (lpFormat == nullptr || cbFormat < static_cast<LONG>(sizeof(WAVEFORMATEX)))
        return Failing(stream, AVIERR_BADPARAM);
    WAVEFORMATEX format;
    std::memcpy(&format, lpFormat, sizeof format);
    // A repeated format must match the stored one byte for byte.
    if (stream.formatSet)
        return std::memcmp(&format, &stream.pcm, sizeof format) == 0
                   ? AVIERR_OK
                   : Failing(stream, AVIERR_UNSUPPORTED);
    if (lPos != 0) return Failing(stream, AVIERR_BADPARAM);
    if (!IsPcm16(format)) return Failing(stream, AVIERR_BADFORMAT);
    AviOutputFile& output = *stream.file->output;
    // A source marks a compressed audio stream. Its MP3 encoder can be opened only now, when the
    // PCM input format is known. The stream's codec is declared on the shared index instead of
    // PCM.
    if (stream.source != nullptr) {
        std::unique_ptr<AudioEncoder> encoder;
        HRESULT opened = AudioEncoder::Open(format, stream.audioTarget, encoder);
        if (opened != AVIERR_OK) return Failing(stream, opened);
        HRESULT declared =
            output.SetStreamCodec(stream.index, encoder->Context(), WAVE_FORMAT_MPEGLAYER3);
        if (declared != AVIERR_OK) return Failing(stream, declared);
        stream.audioEncoder = std::move(encoder);
    } else if (HRESULT set = output.SetPcmAudio(stream.index, format); set != AVIERR_OK) {
        return Failing(stream, set);
    }
    // Kept for both kinds, because WriteAudio uses its nBlockAlign and sample rate even when the
    // samples are encoded.
    stream.pcm = format;
    stream.formatSet = true;
    return AVIERR_OK;
}

HRESULT WritePlainFrame(AviStreamObject& stream, LONG lStart, LONG lSamples, const void* lpBuffer,
                        LONG cbBuffer) {
    if (stream.fed) return AVIERR_UNSUPPORTED;
    if (!stream.formatSet) return Failing(stream, AVIERR_BADFORMAT);
    // One frame per call, numbered consecutively from 0.
    if (lSamples != 1 || lpBuffer == nullptr || lStart != stream.nextPosition)
        return Failing(stream, AVIERR_BADPARAM);
    if (cbBuffer < 0 || static_cast<std::size_t>(cbBuffer) != stream.frameBytes)
        return Failing(stream, AVIERR_BADSIZE);
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return Failing(stream, AVIERR_MEMORY);
    // Each frame is copied into its own pooled buffer, so the caller's buffer can be reused once
    // the call returns.
    packet->buf = av_buffer_pool_get(stream.framePool);
    HRESULT result = AVIERR_MEMORY;
    if (packet->buf != nullptr) {
        std::memcpy(packet->buf->data, lpBuffer, stream.frameBytes);
        packet->data = packet->buf->data;
        packet->size = cbBuffer;
        packet->pts = packet->dts = lStart;
        packet->duration = 1;
        // Every uncompressed frame stands alone, so each is marked as a key frame.
        packet->flags |= AV_PKT_FLAG_KEY;
        result = stream.file->output->WritePacket(stream.index, packet,
                                                  stream.file->output->FrameDuration(stream.index));
    }
    av_packet_free(&packet);
    if (result != AVIERR_OK) return Failing(stream, result);
    // Advances only after a stored frame; a failed write leaves the position where it was.
    ++stream.nextPosition;
    return AVIERR_OK;
}

HRESULT WriteAudio(AviStreamObject& stream, LONG lStart, LONG lSamples, const void* lpBuffer,
                   LONG cbBuffer) {
    if (stream.fed) return AVIERR_UNSUPPORTED;
    if (!stream.formatSet) return Failing(stream, AVIERR_BADFORMAT);
    // lSamples counts sample blocks, not bytes or single channel values.
    if (lSamples < 0 || lStart != stream.nextPosition || (lSamples > 0 && lpBuffer == nullptr))
        return Failing(stream, AVIERR_BADPARAM);
    // Example: stereo 16-bit has nBlockAlign 4, so 1000 blocks must come as exactly 4000 bytes.
    if (cbBuffer != lSamples * static_cast<LONG>(stream.pcm.nBlockAlign))
        return Failing(stream, AVIERR_BADSIZE);
    // An empty write is accepted and stores nothing.
    if (lSamples == 0) return AVIERR_OK;
    AviOutputFile& output = *stream.file->output;
    // Called before the first packet of this write; a failure here is returned without marking the
    // file failed.
    if (HRESULT begun = output.BeginWriting(); begun != AVIERR_OK) return begun;
    HRESULT result;
    if (stream.audioEncoder != nullptr) {
        // Compressed path: the encoder buffers and re-cuts the samples, so a write can produce
        // zero or more packets.
        result = stream.audioEncoder->Encode(
            static_cast<const std::int16_t*>(lpBuffer), static_cast<std::size_t>(lSamples),
            [&](AVPacket* packet) {
                return output.WritePacket(stream.index, packet, SampleDuration(stream.pcm));
            });
    } else {
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr || av_new_packet(packet, cbBuffer) < 0) {
            av_packet_free(&packet);
            return Failing(stream, AVIERR_MEMORY);
        }
        std::memcpy(packet->data, lpBuffer, static_cast<std::size_t>(cbBuffer));
        // Plain path: the pts is the starting block number and the duration is the block count,
        // both in 1/rate units.
        packet->pts = packet->dts = lStart;
        packet->duration = lSamples;
        packet->flags |= AV_PKT_FLAG_KEY;
        result = output.WritePacket(stream.index, packet, SampleDuration(stream.pcm));
        av_packet_free(&packet);
    }
    if (result != AVIERR_OK) return Failing(stream, result);
    // Advances in blocks, so the next write must start exactly where this one ended.
    stream.nextPosition += lSamples;
    return AVIERR_OK;
}

}  // namespace
}  // namespace vfw

using namespace vfw;

// Nothing needs setting up or tearing down; the handle tables are static.
void AVIFileInit() {}

void AVIFileExit() {}

// Only creates a new file for writing, with the default handler; any other mode or handler is
// refused.
HRESULT AVIFileOpenA(PAVIFILE* ppfile, const char* szFile, UINT uMode, const CLSID* lpHandler) {
    if (ppfile == nullptr || szFile == nullptr) return AVIERR_BADPARAM;
    *ppfile = nullptr;
    if (lpHandler != nullptr) return AVIERR_UNSUPPORTED;
    if ((uMode & OF_CREATE) == 0 || (uMode & (OF_WRITE | OF_READWRITE)) == 0)
        return AVIERR_UNSUPPORTED;
    std::unique_ptr<AviOutputFile> output;
    if (HRESULT created = AviOutputFile::Create(szFile, output); created != AVIERR_OK)
        return created;
    // The file is created before the lock is taken; only adding it to the table needs the lock.
    std::lock_guard guard(lock);
    *ppfile = files.Add(std::make_shared<AviFileObject>(std::move(output)));
    return AVIERR_OK;
}

ULONG AVIFileAddRef(PAVIFILE pfile) {
    std::lock_guard guard(lock);
    auto file = files.Find(pfile);
    // An unknown handle gives 0 and changes nothing.
    return file == nullptr ? 0 : ++file->references;
}

ULONG AVIFileRelease(PAVIFILE pfile) {
    std::lock_guard guard(lock);
    auto file = files.Find(pfile);
    return file == nullptr ? 0 : ReleaseFile(*file);
}

HRESULT AVIFileCreateStreamA(PAVIFILE pfile, PAVISTREAM* ppavi, const AVISTREAMINFOA* psi) {
    if (ppavi == nullptr || psi == nullptr) return AVIERR_BADPARAM;
    *ppavi = nullptr;
    std::lock_guard guard(lock);
    auto file = files.Find(pfile);
    if (file == nullptr) return AVIERR_BADHANDLE;
    if (psi->fccType != streamtypeVIDEO && psi->fccType != streamtypeAUDIO)
        return AVIERR_UNSUPPORTED;
    // Rate and scale must both be nonzero, since they define the stream's frame duration.
    if (psi->dwRate == 0 || psi->dwScale == 0) return AVIERR_BADPARAM;
    int index = 0;
    if (HRESULT added = file->output->AddStream(*psi, index); added != AVIERR_OK) return added;
    // Each stream holds one reference on its file, which ReleaseStream returns.
    ++file->references;
    *ppavi = streams.Add(
        std::make_shared<AviStreamObject>(file, index, psi->fccType == streamtypeAUDIO));
    return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* ppsCompressed, PAVISTREAM psSource,
                                const AVICOMPRESSOPTIONS* lpOptions, const CLSID* pclsidHandler) {
    if (ppsCompressed == nullptr || lpOptions == nullptr) return AVIERR_BADPARAM;
    *ppsCompressed = nullptr;
    if (pclsidHandler != nullptr) return AVIERR_UNSUPPORTED;
    std::lock_guard guard(lock);
    auto source = streams.Find(psSource);
    if (source == nullptr) return AVIERR_BADHANDLE;
    // The source must be a plain stream with no format and no other compressed stream on it yet.
    if (source->source != nullptr || source->fed || source->formatSet) return AVIERR_UNSUPPORTED;
    const FOURCC type = source->audio ? streamtypeAUDIO : streamtypeVIDEO;
    // fccType 0 accepts either kind; otherwise it must match the source's kind.
    if (lpOptions->fccType != 0 && lpOptions->fccType != type) return AVIERR_UNSUPPORTED;
    if (source->audio) {
        if (lpOptions->lpFormat == nullptr || lpOptions->cbFormat < sizeof(WAVEFORMATEX))
            return AVIERR_BADPARAM;
        auto compressed = std::make_shared<AviStreamObject>(source->file, source->index, true);
        compressed->source = source;
        // Only the target format is stored here; the encoder is opened when the PCM format is set.
        std::memcpy(&compressed->audioTarget, lpOptions->lpFormat, sizeof(WAVEFORMATEX));
        if (compressed->audioTarget.wFormatTag != WAVE_FORMAT_MPEGLAYER3)
            return AVIERR_NOCOMPRESSOR;
        // The compressed stream holds a reference on its source, and the source's `fed` flag now
        // turns away direct writes and formats.
        ++source->references;
        source->fed = true;
        *ppsCompressed = streams.Add(std::move(compressed));
        return AVIERR_OK;
    }
    // Video compressors are looked up by the handler FOURCC in the options.
    const InstalledCompressor* compressor = FindCompressor(lpOptions->fccHandler);
    if (compressor == nullptr) return AVIERR_NOCOMPRESSOR;

    auto compressed = std::make_shared<AviStreamObject>(source->file, source->index, false);
    compressed->source = source;
    compressed->compressor = compressor;
    compressed->options.quality = lpOptions->dwQuality;
    // Key-frame interval and data rate are taken only when their flag is set; otherwise options
    // keep the StreamOptions defaults.
    if ((lpOptions->dwFlags & AVICOMPRESSF_KEYFRAMES) != 0)
        compressed->options.keyFrameEvery = lpOptions->dwKeyFrameEvery;
    if ((lpOptions->dwFlags & AVICOMPRESSF_DATARATE) != 0)
        compressed->options.bytesPerSecond = lpOptions->dwBytesPerSecond;
    ++source->references;
    source->fed = true;
    *ppsCompressed = streams.Add(std::move(compressed));
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, const void* lpFormat, LONG cbFormat) {
    std::lock_guard guard(lock);
    auto stream = streams.Find(pavi);
    if (stream == nullptr) return AVIERR_BADHANDLE;
    // Audio streams of both kinds go to SetAudioFormat; plain video goes to SetPlainVideoFormat;
    // compressed video is handled below.
    if (stream->audio) return SetAudioFormat(*stream, lPos, lpFormat, cbFormat);
    if (stream->compressor == nullptr)
        return SetPlainVideoFormat(*stream, lPos, lpFormat, cbFormat);
    if (lpFormat == nullptr || cbFormat < static_cast<LONG>(sizeof(BITMAPINFOHEADER)))
        return Failing(*stream, AVIERR_BADPARAM);
    BITMAPINFOHEADER header;
    std::memcpy(&header, lpFormat, sizeof header);
    // An existing encoder means the format was already set.
    if (stream->encoder != nullptr) {
        // The frame format is fixed once frames can arrive; repeating it is harmless.
        return std::memcmp(&header, &stream->encoder->Format(), sizeof header) == 0
                   ? AVIERR_OK
                   : Failing(*stream, AVIERR_UNSUPPORTED);
    }
    if (lPos != 0) return Failing(*stream, AVIERR_BADPARAM);
    std::size_t colours = ColourCount(header);
    // The colour table follows the header at biSize bytes. Example: an 8-bit format with biSize 40
    // and biClrUsed 0 needs 40 + 256 × 4 = 1064 bytes.
    if (header.biSize < sizeof header ||
        static_cast<std::size_t>(cbFormat) < header.biSize + colours * sizeof(RGBQUAD))
        return Failing(*stream, AVIERR_BADFORMAT);
    const auto* colourTable = reinterpret_cast<const RGBQUAD*>(
        static_cast<const std::uint8_t*>(lpFormat) + header.biSize);

    AviOutputFile& output = *stream->file->output;
    std::unique_ptr<FrameEncoder> encoder;
    // The encoder is given the stream's frame duration, so its time base follows the rate and
    // scale from stream creation.
    HRESULT opened =
        FrameEncoder::Open(*stream->compressor, header, colourTable, colours, stream->options,
                           output.FrameDuration(stream->index), encoder);
    if (opened != AVIERR_OK) return Failing(*stream, opened);
    // The codec is declared with the FOURCC of the chosen catalogue entry.
    HRESULT declared =
        output.SetStreamCodec(stream->index, encoder->Context(), stream->compressor->entry->code);
    if (declared != AVIERR_OK) return Failing(*stream, declared);
    stream->encoder = std::move(encoder);
    return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, const void* lpBuffer,
                       LONG cbBuffer, DWORD, LONG* plSampWritten, LONG* plBytesWritten) {
    // Both counts are zeroed first, so every failing return reports nothing written.
    if (plSampWritten != nullptr) *plSampWritten = 0;
    if (plBytesWritten != nullptr) *plBytesWritten = 0;
    std::lock_guard guard(lock);
    auto stream = streams.Find(pavi);
    if (stream == nullptr) return AVIERR_BADHANDLE;
    // Plain video streams and compressed audio streams (whose compressor is null) take this
    // branch.
    if (stream->compressor == nullptr) {
        HRESULT stored = stream->audio
                             ? WriteAudio(*stream, lStart, lSamples, lpBuffer, cbBuffer)
                             : WritePlainFrame(*stream, lStart, lSamples, lpBuffer, cbBuffer);
        if (stored != AVIERR_OK) return stored;
        if (plSampWritten != nullptr) *plSampWritten = lSamples;
        if (plBytesWritten != nullptr) *plBytesWritten = cbBuffer;
        return AVIERR_OK;
    }
    if (stream->encoder == nullptr) return Failing(*stream, AVIERR_BADFORMAT);
    // Compressed video takes exactly one frame per call, in order.
    if (lSamples != 1 || lpBuffer == nullptr || lStart != stream->nextPosition)
        return Failing(*stream, AVIERR_BADPARAM);
    if (cbBuffer < 0 || static_cast<std::size_t>(cbBuffer) != stream->encoder->FrameBytes())
        return Failing(*stream, AVIERR_BADSIZE);
    AviOutputFile& output = *stream->file->output;
    if (HRESULT begun = output.BeginWriting(); begun != AVIERR_OK) return begun;

    // The sum of the packet sizes the encoder emitted for this frame; it can be 0 when the encoder
    // emits nothing for it.
    LONG bytes = 0;
    HRESULT encoded = stream->encoder->Encode(static_cast<const std::uint8_t*>(lpBuffer), lStart,
                                              [&](AVPacket* packet) {
                                                  bytes += packet->size;
                                                  return WriteEncoded(*stream, packet);
                                              });
    if (encoded != AVIERR_OK) return Failing(*stream, encoded);
    // Advances only after the encoder has accepted the frame.
    stream->nextPosition = std::int64_t{lStart} + 1;
    if (plSampWritten != nullptr) *plSampWritten = 1;
    if (plBytesWritten != nullptr) *plBytesWritten = bytes;
    return AVIERR_OK;
}

ULONG AVIStreamAddRef(PAVISTREAM pavi) {
    std::lock_guard guard(lock);
    auto stream = streams.Find(pavi);
    // An unknown handle gives 0 and changes nothing.
    return stream == nullptr ? 0 : ++stream->references;
}

ULONG AVIStreamRelease(PAVISTREAM pavi) {
    std::lock_guard guard(lock);
    auto stream = streams.Find(pavi);
    // Dropping the last reference finishes the stream and releases its source or file, as in
    // ReleaseStream.
    return stream == nullptr ? 0 : ReleaseStream(*stream);
}
