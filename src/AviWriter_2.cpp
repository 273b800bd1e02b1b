/*
 * Records bitmaps into an AVI file along one of two routes chosen per recording. With no
 * compressor and no sound, every call goes to a TAVICreator that writes uncompressed frames
 * itself. Otherwise the platform's AVI file services are used: they hold a file handle, a video
 * stream, an optional compressed video stream and optional audio streams, all freed by
 * ReleaseStreams and ReleaseFile. BeginVideo opens the file and its streams, AddVideoFrame and
 * AddAudio write at FrameIndex and AudioPosition, and EndFrames then FinishVideo close the
 * recording; VideoInitialized, VideoFinalized and Aborted enforce that order. On this route the
 * first frame fixes the stream format, and DiscardRecording removes the file when a step fails
 * part-way.
 */
#include "AviWriter_2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/Exception.h"
#include "platform/Screen.h"
#include "platform/WinServices.h"

namespace {

// Bits per pixel of the pixel formats the component accepts (the others never get stored).
constexpr int BitsPerPixel[] = {0, 1, 4, 8, 0, 0, 24, 32, 0};

// OnProgress fires whenever FrameIndex reaches a multiple of this, so after frames 20, 40, 60 and
// so on of a compressed recording.
constexpr int kProgressEvery = 20;
// Quality passed to TAVICreator on the direct route, which writes it into its stream header.
constexpr int kDirectQuality = 10000;

// Formats the result as eight upper-case, zero-padded hex digits, for example 0x80004005 gives
// "80004005"; the buffer holds the eight digits plus the terminating NUL.
std::string Hex8(HRESULT result) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(result));
    return text;
}

// A compressor instance that is closed however the code using it ends.
class OpenCompressor {
  public:
    // Takes ownership of a handle that may be null; a null one is never closed, so callers can
    // construct first and test Get() afterwards.
    explicit OpenCompressor(HIC instance) : instance_(instance) {}
    ~OpenCompressor() {
        if (instance_ != nullptr) ICClose(instance_);
    }
    OpenCompressor(const OpenCompressor&) = delete;
    OpenCompressor& operator=(const OpenCompressor&) = delete;
    HIC Get() const { return instance_; }

  private:
    HIC instance_;
};

// Holds a canvas locked for the object's lifetime and unlocks it on every way out of the scope,
// including an exception thrown while drawing.
class CanvasLock {
  public:
    explicit CanvasLock(TCanvas& canvas) : canvas_(canvas) { canvas_.Lock(); }
    ~CanvasLock() { canvas_.Unlock(); }
    CanvasLock(const CanvasLock&) = delete;
    CanvasLock& operator=(const CanvasLock&) = delete;

  private:
    TCanvas& canvas_;
};

// Encodes one code point as one to four UTF-8 bytes. For example, U+00E9 becomes 0xC0|3 = C3 and
// then 0x80|0x29 = A9. The only caller passes at most 0x10FFFF, so the last branch covers
// everything above 0xFFFF.
void AppendUtf8(std::string& text, std::uint32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A driver's short name as the list shows it: up to its first NUL, all 16 characters when it
// has none, in the system's narrow encoding (UTF-8); a character that is not one becomes '?'.
std::string ShortNameOf(const ICINFO& info) {
    std::string name;
    const std::size_t length = std::size(info.szName);
    for (std::size_t i = 0; i < length && info.szName[i] != 0; ++i) {
        std::uint32_t c = info.szName[i];
        // A high surrogate followed by a low one combines into one code point, for example D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i consumes the low half so it
        // is not visited again.
        bool high = c >= 0xD800 && c < 0xDC00;
        if (high && i + 1 < length && info.szName[i + 1] >= 0xDC00 && info.szName[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (info.szName[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = '?';
        }
        AppendUtf8(name, c);
    }
    return name;
}

// Fetches the bitmap's DIB section description. A bitmap without pixel memory of its own is
// refused with the last system error, so callers can always write straight from bmBits.
DIBSECTION SectionOf(const TBitmap& bitmap) {
    DIBSECTION section{};
    int got = GetObjectA(bitmap.Handle(), sizeof section, &section);
    if (got == 0 || section.dsBm.bmBits == nullptr)
        throw Exception("Failed to retrieve bitmap header and pixels. Err: " +
                        std::to_string(GetLastError()));
    return section;
}

}  // namespace

// Starts at a tenth of the screen in each direction, rounded down to a multiple of 16 by the
// setters, so 1920 x 1080 gives 192 x 96 (108 & ~15 = 96). AVIFileInit here pairs with AVIFileExit
// in the destructor.
TAviWriter_2::TAviWriter_2() {
    TScreenSize screen = ScreenSize();
    SetHeight(screen.Height / 10);
    SetWidth(screen.Width / 10);
    AVIFileInit();
    DirectWriter = std::make_unique<TAVICreator>();
}

// The direct writer is destroyed first so that TAVICreator finishes its own file. Any platform
// recording still open is then closed with the frames it already got, before AVIFileExit.
TAviWriter_2::~TAviWriter_2() {
    DirectWriter.reset();
    ReleaseStreams();
    ReleaseFile();
    AVIFileExit();
}

// Clearing the low four bits rounds down to a multiple of 16, so 100 becomes 96 and 15 becomes 0.
void TAviWriter_2::SetHeight(int value) {
    Height_ = value & ~15;
}

void TAviWriter_2::SetWidth(int value) {
    Width_ = value & ~15;
}

void TAviWriter_2::SetPixelFormat(TPixelFormat value) {
    switch (value) {
        case pf1bit:
        case pf4bit:
        case pf8bit:
        case pf24bit:
        case pf32bit:
            PixelFormat_ = value;
            return;
        default:
            throw Exception("Pixelformat not supported");
    }
}

// Describes an uncompressed frame of the component's size and pixel format; compressor queries and
// ICLocate test against it. biSizeImage stays 0, which BI_RGB permits. Indexing BitsPerPixel
// relies on SetPixelFormat having accepted only the listed formats.
BITMAPINFOHEADER TAviWriter_2::QueryHeader() const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = Width_;
    header.biHeight = Height_;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(BitsPerPixel[PixelFormat_]);
    header.biCompression = BI_RGB;
    return header;
}

// Turns CompressorCode, at most four characters, into the FOURCC that the compressor functions
// take.
FOURCC TAviWriter_2::HandlerCode() const {
    return mmioStringToFOURCCA(CompressorCode.c_str(), 0);
}

// An exact rate takes precedence. Otherwise the pace is 1000 ticks per second with FrameTime ticks
// per frame, so FrameTime 40 gives 25 frames per second. A FrameTime below 1 yields 0, which
// BeginVideo rejects.
TStreamRate TAviWriter_2::Pace() const {
    if (ExactRate) return *ExactRate;
    return {1000, FrameTime < 1 ? 0u : static_cast<std::uint32_t>(FrameTime)};
}

// Unpacks the characters lowest byte first, the order in which mmioStringToFOURCCA packs them. A
// NUL byte stays in the string as a character, so the result is always four long.
std::string TAviWriter_2::FourCCToText(FOURCC Code) {
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(Code >> (8 * i) & 0xFF);
    return text;
}

// Walks driver indices 0 to 200 and skips any gaps. A compressor is listed only when it opens in
// query mode and answers ICM_COMPRESS_QUERY for the current frame header with 0. OpenCompressor
// closes each driver at the end of its iteration, including on continue.
void TAviWriter_2::FillCompressorList(std::vector<std::string>& Strings) {
    Strings.clear();
    Strings.push_back("No Compression");
    BITMAPINFOHEADER query = QueryHeader();
    ICINFO info{};
    info.dwSize = sizeof info;
    for (DWORD index = 0; index <= 200; ++index) {
        if (!ICInfo(ICTYPE_VIDEO, index, &info)) continue;
        OpenCompressor compressor(ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_QUERY));
        if (compressor.Get() == nullptr) continue;
        if (ICSendMessage(compressor.Get(), ICM_COMPRESS_QUERY, reinterpret_cast<DWORD_PTR>(&query),
                          0) != 0)
            continue;
        // The driver's full information overwrites info, which the next ICInfo call refills; the
        // entry is built from its handler code and name.
        ICGetInfo(compressor.Get(), &info, sizeof info);
        Strings.push_back(FourCCToText(info.fccHandler) + " " + ShortNameOf(info));
    }
}

void TAviWriter_2::SelectCompressor(const std::string& Code) {
    // substr keeps shorter codes whole, and a list entry such as "abcd name" yields "abcd".
    // Because the selection is cleared before anything can raise, a failure leaves no compressor
    // chosen.
    std::string taken = Code.substr(0, 4);
    CompressorCode.clear();
    if (taken.empty()) return;
    BITMAPINFOHEADER query = QueryHeader();
    FOURCC handler = mmioStringToFOURCCA(taken.c_str(), 0);
    // ICLocate looks for a compressor for this handler that accepts the query header. It is opened
    // only to prove that one exists and is closed again at the end of the call.
    OpenCompressor compressor(
        ICLocate(ICTYPE_VIDEO, handler, &query, nullptr, static_cast<WORD>(ICMODE_COMPRESS)));
    if (compressor.Get() == nullptr) throw Exception("No compressor for " + taken + " available");
    CompressorCode = taken;
}

// Asks first, with ICMF_CONFIGURE_QUERY, whether the driver has a dialog; 0 means it does, and
// only then is the dialog shown. If no compressor is chosen, or the chosen one cannot be opened,
// the call does nothing.
void TAviWriter_2::ConfigureCompressor(HWND Owner) {
    if (CompressorCode.empty()) return;
    OpenCompressor compressor(ICOpen(ICTYPE_VIDEO, HandlerCode(), ICMODE_QUERY));
    if (compressor.Get() == nullptr) return;
    if (ICSendMessage(compressor.Get(), ICM_CONFIGURE, static_cast<DWORD_PTR>(-1),
                      ICMF_CONFIGURE_QUERY) == 0)
        ICSendMessage(compressor.Get(), ICM_CONFIGURE, reinterpret_cast<DWORD_PTR>(Owner), 0);
}

void TAviWriter_2::BeginVideo(TBitmap* Bitmap) {
    // The direct route hands TAVICreator the pace: an exact rate as it is, or else FrameTime
    // milliseconds per frame. It also passes ExpectedFrames, so the headers of a long recording
    // can be sized from the start.
    if (DirectRoute()) {
        if (ExactRate)
            DirectWriter->BeginFileAtRate(filename, *ExactRate, kDirectQuality, Bitmap,
                                          ExpectedFrames);
        else
            DirectWriter->BeginFile(filename, static_cast<std::uint32_t>(FrameTime), kDirectQuality,
                                    Bitmap, ExpectedFrames);
        return;
    }
    // An earlier recording that was begun and never finished still holds its file open: close
    // it with the frames it got, so that nothing leaks and that file stays readable.
    ReleaseStreams();
    ReleaseFile();
    // Cleared so that a handler's abort of the previous recording does not swallow this
    // recording's frames.
    Aborted = false;
    // Until this recording is set up, frames must not reach handles that are gone.
    VideoInitialized = false;

    // Only a file is replaced: a folder of that name is in the way like a file in use.
    std::error_code error;
    // symlink_status inspects the path itself, so a link named filename is removed rather than
    // followed. If the status cannot be read, exists() is false and the error surfaces from
    // AVIFileOpenA instead.
    auto existing = std::filesystem::symlink_status(filename, error);
    if (std::filesystem::exists(existing) &&
        (std::filesystem::is_directory(existing) || !std::filesystem::remove(filename, error)))
        throw Exception("Could not delete " + filename +
                        " file might be in use. Try to close the folder if it's open in Explorer");

    // On failure AviFile is set back to null so that ReleaseFile skips it.
    HRESULT result = AVIFileOpenA(&AviFile, filename.c_str(), OF_CREATE | OF_WRITE, nullptr);
    if (result != 0) {
        AviFile = nullptr;
        throw Exception("Failed to create AVI video file. Err: $" + Hex8(result));
    }
    RecordingPath = filename;

    StreamInfo = AVISTREAMINFOA{};
    StreamInfo.fccType = streamtypeVIDEO;
    // Without a compressor the handler is 'DIB ', for uncompressed frames; otherwise it is the
    // chosen code.
    StreamInfo.fccHandler = CompressorCode.empty() ? mmioFOURCC('D', 'I', 'B', ' ') : HandlerCode();
    StreamInfo.dwFlags = 0;
    const TStreamRate pace = Pace();
    StreamInfo.dwScale = pace.Scale;
    StreamInfo.dwRate = pace.Rate;
    StreamInfo.dwSuggestedBufferSize = 0;
    StreamInfo.dwQuality = static_cast<DWORD>(Quality);
    // Uncompressed frames keep the bitmaps' own size.
    StreamInfo.rcFrame = CompressorCode.empty() && Bitmap != nullptr
                             ? RECT{0, 0, Bitmap->Width(), Bitmap->Height()}
                             : RECT{0, 0, Width_, Height_};
    // A frame time below 1 ms gives no frame rate a stream can have.
    if (pace.Scale < 1 || pace.Rate < 1 ||
        AVIFileCreateStreamA(AviFile, &VideoStream, &StreamInfo) != 0) {
        // Nulled before DiscardRecording so that ReleaseStreams does not release a handle the
        // failed call never produced.
        VideoStream = nullptr;
        DiscardRecording();
        throw Exception("Failed to create AVI video stream");
    }
    // FrameIndex restarts at 0 so that the first AddVideoFrame sets the stream format.
    // VideoInitialized is set only after the audio stream, which can still fail and discard the
    // file.
    FrameIndex = 0;
    if (Audio) CreateAudioStream();
    VideoInitialized = true;
}

// After a progress handler has aborted, frames are dropped without error. The raw path writes the
// bitmap as it comes. The compressed path first redraws it into a fresh Width_ x Height_ frame in
// PixelFormat_, which is the format the compressor was chosen for.
void TAviWriter_2::AddVideoFrame(TBitmap& Bitmap) {
    if (DirectRoute()) {
        DirectWriter->AddBitmap(&Bitmap);
        return;
    }
    if (Aborted) return;
    if (!VideoInitialized) throw Exception("Video must be initialized.");
    // A failed write leaves FrameIndex unchanged, whereas a throw from OnProgress comes after the
    // increment; comparing with this value tells the two apart.
    const int written = FrameIndex;
    try {
        if (CompressorCode.empty()) {
            WriteRawFrame(Bitmap);
            return;
        }
        TBitmap frame;
        frame.SetPixelFormat(PixelFormat_);
        frame.SetWidth(Width_);
        frame.SetHeight(Height_);
        DrawFrame(frame, Bitmap);
        // Every frame is handed over with the key-frame flag set.
        WriteCompressedFrame(frame, true);
    } catch (...) {
        // A recording that failed part-way is not the movie: leave no file that a player
        // would take for the whole of it. A frame that was stored has not failed: what comes
        // after it (the progress handler) leaves the recording as it is.
        if (FrameIndex == written) DiscardRecording();
        throw;
    }
}

void TAviWriter_2::DrawFrame(TBitmap& Frame, TBitmap& Source) {
    CanvasLock frameLock(Frame.Canvas());
    CanvasLock sourceLock(Source.Canvas());
    TCanvas& canvas = Frame.Canvas();
    if (Stretch) {
        canvas.StretchDraw(Rect(0, 0, Width_, Height_), Source);
        return;
    }
    // Centred without scaling: a smaller picture gets black margins, a larger one is cut on
    // both sides; an odd difference puts the extra column or row on the right or bottom.
    TRect source = Rect(0, 0, Source.Width(), Source.Height());
    // For example, a 100 x 60 source in a 128 x 80 frame gives dx = 14, dy = 10 and a target of
    // (14,10)-(114,70). A 131-wide source gives dx = -3 / 2 = -1, which cuts one column on the
    // left and two on the right.
    int dx = (Width_ - Source.Width()) / 2;
    int dy = (Height_ - Source.Height()) / 2;
    TRect target = Rect(dx, dy, dx + source.Right, dy + source.Bottom);
    // Black goes only where the picture will not cover the frame: a movie at least as large
    // as the frame, the usual case, needs no fill at all.
    TRect covered = Rect(std::max(target.Left, 0), std::max(target.Top, 0),
                         std::min(target.Right, Width_), std::min(target.Bottom, Height_));
    canvas.BrushColor = clBlack;
    // A picture lying entirely outside the frame covers nothing, so the whole clip rectangle is
    // painted black.
    if (covered.Width() <= 0 || covered.Height() <= 0) {
        canvas.FillRect(canvas.ClipRect());
    } else {
        canvas.FillRect(Rect(0, 0, Width_, covered.Top));
        canvas.FillRect(Rect(0, covered.Bottom, Width_, Height_));
        canvas.FillRect(Rect(0, covered.Top, covered.Left, covered.Bottom));
        canvas.FillRect(Rect(covered.Right, covered.Top, Width_, covered.Bottom));
    }
    canvas.CopyRect(target, Source.Canvas(), source);
}

// The first frame creates the compressed stream from that frame's own header, and later frames go
// into the same stream at FrameIndex. OnProgress receives Aborted by reference, so a handler that
// sets it makes later AddVideoFrame and AddAudio calls return at once.
void TAviWriter_2::WriteCompressedFrame(TBitmap& Bitmap, bool KeyFrame) {
    if (FrameIndex == 0) PrepareVideoFormat(Bitmap);
    DIBSECTION section = SectionOf(Bitmap);
    HRESULT result;
    try {
        result = AVIStreamWrite(CompressedStream, FrameIndex, 1, section.dsBm.bmBits,
                                static_cast<LONG>(section.dsBmih.biSizeImage),
                                KeyFrame ? AVIIF_KEYFRAME : 0, nullptr, nullptr);
    } catch (...) {
        // Any C++ exception out of the write is turned into AVIERR_ERROR, so it reaches the caller
        // as the same "Failed to add Frame" message.
        result = AVIERR_ERROR;
    }
    if (result != 0) throw Exception("Failed to add Frame. Err: " + Hex8(result));
    ++FrameIndex;
    if (OnProgress && FrameIndex % kProgressEvery == 0) OnProgress(this, FrameIndex, Aborted);
}

// The bitmap as it is, uncompressed; its header at the first frame sets the stream's format.
void TAviWriter_2::WriteRawFrame(TBitmap& Bitmap) {
    DIBSECTION section = SectionOf(Bitmap);
    if (FrameIndex == 0) {
        // The section's own header is copied with its size field set and compression forced to
        // BI_RGB, since the pixels are written exactly as they are.
        BITMAPINFOHEADER header = section.dsBmih;
        header.biSize = sizeof header;
        header.biCompression = BI_RGB;
        if (AVIStreamSetFormat(VideoStream, 0, &header, sizeof header) != 0)
            throw Exception("Failed to set AVI stream format");
        // Recorded only so that RecordingState can report it.
        FormatSize = sizeof header;
    }
    const HRESULT result = AVIStreamWrite(VideoStream, FrameIndex, 1, section.dsBm.bmBits,
                                          static_cast<LONG>(section.dsBmih.biSizeImage),
                                          AVIIF_KEYFRAME, nullptr, nullptr);
    if (result != 0) throw Exception("Failed to add Frame. Err: " + Hex8(result));
    ++FrameIndex;
}

void TAviWriter_2::PrepareVideoFormat(TBitmap& Bitmap) {
    DIBSECTION section = SectionOf(Bitmap);
    int bits = section.dsBmih.biBitCount;
    // Leaves room for a full colour table, 4 bytes per entry, at 8 bits or fewer. At 8 bits that
    // is 40 + (4 << 8) = 1064 bytes, at 1 bit 40 + 8; 24 and 32 bits get the bare 40-byte header.
    FormatSize = static_cast<int>(sizeof(BITMAPINFOHEADER)) + (bits <= 8 ? 4 << bits : 0);
    FormatBuffer.assign(static_cast<std::size_t>(FormatSize), 0);

    // The query writes the header with the bitmap's whole colour table: make sure it fits.
    DWORD infoSize = 0;
    DWORD imageSize = 0;
    // GetDIB fills FormatBuffer with the header and colour table, while the pixels go into a
    // buffer that is thrown away. The size checks keep both copies inside their buffers.
    GetDIBSizes(Bitmap.Handle(), infoSize, imageSize);
    std::vector<std::uint8_t> pixels(section.dsBmih.biSizeImage);
    if (infoSize > FormatBuffer.size() || imageSize > pixels.size() ||
        !GetDIB(Bitmap.Handle(), nullptr, FormatBuffer.data(), pixels.data()))
        throw Exception("Failed to retrieve bitmap info");

    CompressOptions = AVICOMPRESSOPTIONS{};
    CompressOptions.fccType = streamtypeVIDEO;
    CompressOptions.fccHandler = HandlerCode();
    // Requests a key frame about once a second: Rate / Scale rounded, so 1000 / 40 gives 25.
    CompressOptions.dwKeyFrameEvery =
        static_cast<DWORD>(std::nearbyint(static_cast<double>(Pace().Rate) / Pace().Scale));
    CompressOptions.dwQuality = static_cast<DWORD>(Quality);
    CompressOptions.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    CompressOptions.lpFormat = FormatBuffer.data();
    CompressOptions.cbFormat = static_cast<DWORD>(FormatSize);

    // The compressed stream wraps VideoStream, so frames written to it are compressed into the
    // file's video stream. Its format is then set from the uncompressed header in FormatBuffer,
    // which is the compressor's input.
    if (AVIMakeCompressedStream(&CompressedStream, VideoStream, &CompressOptions, nullptr) != 0) {
        CompressedStream = nullptr;
        throw Exception("Failed to create compressed stream");
    }
    if (AVIStreamSetFormat(CompressedStream, 0, FormatBuffer.data(), FormatSize) != 0)
        throw Exception("Failed to set AVI stream format");
}

// 44.1 kHz 16-bit stereo, stored as PCM or encoded into MP3 on its way into the file.
void TAviWriter_2::CreateAudioStream() {
    // BeginVideo calls this only when Audio is set.
    const TAudioSettings& audio = *Audio;
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = TAudioSettings::Channels;
    pcm.nSamplesPerSec = TAudioSettings::SampleRate;
    pcm.wBitsPerSample = 16;
    // Two 16-bit channels make 4-byte blocks, and 44100 * 4 = 176400 bytes per second.
    pcm.nBlockAlign = static_cast<WORD>(pcm.nChannels * 2);
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeAUDIO;
    // One block per scale unit over the byte rate gives 176400 / 4 = 44100 blocks per second, one
    // per sample pair. Stream positions therefore count sample pairs, just as AudioPosition does.
    info.dwScale = pcm.nBlockAlign;
    info.dwRate = pcm.nAvgBytesPerSec;
    info.dwSampleSize = pcm.nBlockAlign;
    info.dwQuality = static_cast<DWORD>(-1);
    if (AVIFileCreateStreamA(AviFile, &AudioStream, &info) != 0) {
        AudioStream = nullptr;
        DiscardRecording();
        throw Exception("Failed to create AVI audio stream");
    }
    PAVISTREAM target = AudioStream;
    if (audio.Mp3) {
        WAVEFORMATEX mp3 = pcm;
        mp3.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        // The byte rate comes from the bit rate, so 192000 / 8 = 24000 bytes per second; a
        // negative bit rate becomes 0. Rate and channels stay those of the PCM input.
        mp3.nAvgBytesPerSec = static_cast<DWORD>(std::max(audio.Mp3BitRate, 0) / 8);
        mp3.nBlockAlign = 1;
        mp3.wBitsPerSample = 0;
        AVICOMPRESSOPTIONS options{};
        options.fccType = streamtypeAUDIO;
        options.lpFormat = &mp3;
        options.cbFormat = sizeof mp3;
        const HRESULT made =
            AVIMakeCompressedStream(&CompressedAudio, AudioStream, &options, nullptr);
        if (made != 0) {
            CompressedAudio = nullptr;
            DiscardRecording();
            throw Exception("No MP3 encoder available (libmp3lame). Err: $" + Hex8(made));
        }
        target = CompressedAudio;
    }
    // The format set on the target is always the PCM the caller supplies; on the MP3 path it is
    // the encoder's input. A failure here on that path is reported as an unsupported bit rate.
    const HRESULT set = AVIStreamSetFormat(target, 0, &pcm, sizeof pcm);
    if (set != 0) {
        DiscardRecording();
        throw Exception(
            audio.Mp3
                ? "The MP3 encoder does not take " + std::to_string(audio.Mp3BitRate / 1000) +
                      " kbit/s at 44.1 kHz (it takes 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, "
                      "192, 224, 256 or 320). Err: $" +
                      Hex8(set)
                : "Failed to set AVI audio format. Err: $" + Hex8(set));
    }
    AudioPosition = 0;
}

// Count is in sample pairs, each one block of Channels * 2 = 4 bytes. For example, 1470 pairs (one
// 30 fps frame at 44100 Hz) write 5880 bytes at AudioPosition and advance it by 1470.
void TAviWriter_2::AddAudio(const std::int16_t* Samples, std::size_t Count) {
    if (Aborted) return;
    if (!VideoInitialized || (AudioStream == nullptr && CompressedAudio == nullptr))
        throw Exception("Video must be initialized with sound.");
    if (FrameIndex == 0) throw Exception("Sound must follow the first frame.");
    // An empty call writes nothing and leaves AudioPosition unchanged.
    if (Count == 0) return;
    PAVISTREAM target = CompressedAudio != nullptr ? CompressedAudio : AudioStream;
    const auto blocks = static_cast<LONG>(Count);
    const HRESULT result =
        AVIStreamWrite(target, static_cast<LONG>(AudioPosition), blocks, Samples,
                       blocks * TAudioSettings::Channels * 2, 0, nullptr, nullptr);
    if (result != 0) {
        DiscardRecording();
        throw Exception("Failed to add sound. Err: " + Hex8(result));
    }
    AudioPosition += blocks;
}

// Stops further frames from being accepted and marks the recording ready for FinishVideo; it
// touches no file.
void TAviWriter_2::EndFrames() {
    VideoInitialized = false;
    VideoFinalized = true;
}

void TAviWriter_2::FinishVideo() {
    if (DirectRoute()) {
        DirectWriter->EndFile(false);
        return;
    }
    // The streams and file are released before the EndFrames check, so the file is closed and
    // written even when that check raises. After an abort VideoFinalized stays true, so a repeated
    // FinishVideo does not raise.
    ReleaseStreams();
    ReleaseFile();
    if (!VideoFinalized) throw Exception("Video must be finalized");
    if (!Aborted) VideoFinalized = false;
}

// Releases each compressed wrapper before the stream it wraps. Every pointer is nulled, so a
// second call does nothing.
void TAviWriter_2::ReleaseStreams() {
    if (CompressedAudio != nullptr) {
        AVIStreamRelease(CompressedAudio);
        CompressedAudio = nullptr;
    }
    if (AudioStream != nullptr) {
        AVIStreamRelease(AudioStream);
        AudioStream = nullptr;
    }
    if (CompressedStream != nullptr) {
        AVIStreamRelease(CompressedStream);
        CompressedStream = nullptr;
    }
    if (VideoStream != nullptr) {
        AVIStreamRelease(VideoStream);
        VideoStream = nullptr;
    }
}

// The last release writes the file's headers and index and closes it.
void TAviWriter_2::ReleaseFile() {
    if (AviFile == nullptr) return;
    try {
        // Releases until the reference count reaches 0, so the file is closed here whatever
        // references remain. A throw is swallowed, and the handle is forgotten either way.
        while (AVIFileRelease(AviFile) > 0) {
        }
    } catch (...) {
    }
    AviFile = nullptr;
}

// Closes everything and deletes the path the recording started at, ignoring any failure to delete.
// Clearing VideoInitialized makes later frames raise instead of writing to released handles.
void TAviWriter_2::DiscardRecording() {
    ReleaseStreams();
    ReleaseFile();
    std::error_code ignored;
    std::filesystem::remove(RecordingPath, ignored);
    VideoInitialized = false;
}

// Copies the counters and flags and turns each handle into a has-flag, so callers never get the
// handles themselves.
TAviWriter_2::TRecordingState TAviWriter_2::RecordingState() const {
    TRecordingState state;
    state.CompressorCode = CompressorCode;
    state.FrameIndex = FrameIndex;
    state.VideoInitialized = VideoInitialized;
    state.VideoFinalized = VideoFinalized;
    state.Aborted = Aborted;
    state.HasAviFile = AviFile != nullptr;
    state.HasVideoStream = VideoStream != nullptr;
    state.HasCompressedStream = CompressedStream != nullptr;
    state.FormatSize = FormatSize;
    return state;
}

void ApplyStoredProperties(TAviWriter_2& writer) {
    writer.SetWidth(128);
    writer.SetHeight(80);
    writer.FrameTime = 1000;
    writer.Stretch = true;
    writer.SetPixelFormat(pf24bit);
}
