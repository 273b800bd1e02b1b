// The AVI writer component: turns a sequence of bitmaps into one AVI file with a video stream,
// and a sound track when one is asked for. Without a chosen compressor and without sound every
// bitmap goes unchanged to the component's own writer of uncompressed files; with a compressor,
// each bitmap is redrawn into a frame of the component's size and pixel format and written
// through the platform's AVI file services into a compressed stream. With sound the file is
// written by those services, uncompressed bitmaps unchanged as they come. It also lists,
// selects and configures the installed video compressors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BMP2AVI.h"
#include "platform/Graphics.h"
#include "platform/vfw/Vfw.h"

class TAviWriter_2;

// Fired every 20 frames of a compressed recording with the frames written so far; a handler
// that sets abort to true stops the recording, which then keeps the frames written before.
using TProgressEvent = std::function<void(TAviWriter_2* Sender, int FrameCount, bool& abort)>;

class TAviWriter_2 {
  public:
    TAviWriter_2();
    ~TAviWriter_2();
    TAviWriter_2(const TAviWriter_2&) = delete;
    TAviWriter_2& operator=(const TAviWriter_2&) = delete;

    // Frame size of the compressed route and of the compressor queries; the setters clear the
    // low four bits, so both are always multiples of 16.
    int Height() const { return Height_; }
    void SetHeight(int value);
    int Width() const { return Width_; }
    void SetWidth(int value);
    // Pixel format of the compressed route's frames; only pf1bit, pf4bit, pf8bit, pf24bit and
    // pf32bit are accepted, anything else raises "Pixelformat not supported".
    TPixelFormat PixelFormat() const { return PixelFormat_; }
    void SetPixelFormat(TPixelFormat value);

    int FrameTime = 1000;  // milliseconds per frame
    // When set, the video's exact pace in place of FrameTime (both parts at least 1).
    std::optional<TStreamRate> ExactRate;
    bool Stretch = true;   // scale frames to Width x Height instead of centring them
    std::string filename;  // output AVI file
    // Frames the caller means to record, when it knows (0: unknown). An uncompressed recording
    // too long for a plain AVI file prepares its headers for it from the start.
    std::uint32_t ExpectedFrames = 0;
    TProgressEvent OnProgress;

    // A sound track next to the video: 44.1 kHz 16-bit stereo, stored as it is or encoded to
    // MP3. Set before BeginVideo; none (the default) records video only.
    struct TAudioSettings {
        static constexpr int SampleRate = 44100;
        static constexpr int Channels = 2;
        bool Mp3 = false;
        int Mp3BitRate = 192000;  // bits per second
    };
    std::optional<TAudioSettings> Audio;

    // Compressor catalogue. The list gets "No Compression" and then "<code> <short name>" for
    // every installed compressor that takes frames of the current size and pixel format.
    void FillCompressorList(std::vector<std::string>& Strings);
    // Chooses a compressor by the first four characters of Code; empty means no compression.
    // Raises "No compressor for <code> available" and leaves no compressor chosen when none
    // takes frames of the current size and pixel format.
    void SelectCompressor(const std::string& Code);
    // Shows the chosen compressor's own settings dialog, owned by Owner, if it has one.
    void ConfigureCompressor(HWND Owner);
    static std::string FourCCToText(FOURCC Code);

    // A recording: BeginVideo once, AddVideoFrame per frame, then EndFrames and FinishVideo.
    // Without a compressor nothing is raised: a failed recording shows as a missing output
    // file. With one, failures raise an exception whose message the user can act on, and a
    // recording that failed part-way leaves no output file behind.
    void BeginVideo(TBitmap* Bitmap);
    void AddVideoFrame(TBitmap& Bitmap);
    // Appends Count interleaved left/right sample pairs to the sound track, after the first
    // frame; each call is stored as one chunk, so one call per frame interleaves the file as
    // players expect. Raises an exception (and removes the file) when the sound cannot be
    // stored.
    void AddAudio(const std::int16_t* Samples, std::size_t Count);
    void EndFrames();
    void FinishVideo();

    // What the writer holds at the moment, for callers that check a recording's progress.
    struct TRecordingState {
        std::string CompressorCode;
        int FrameIndex = 0;
        bool VideoInitialized = false;
        bool VideoFinalized = false;
        bool Aborted = false;
        bool HasAviFile = false;
        bool HasVideoStream = false;
        bool HasCompressedStream = false;
        int FormatSize = 0;
    };
    TRecordingState RecordingState() const;

  private:
    BITMAPINFOHEADER QueryHeader() const;
    FOURCC HandlerCode() const;
    TStreamRate Pace() const;
    void DrawFrame(TBitmap& Frame, TBitmap& Source);
    void WriteCompressedFrame(TBitmap& Bitmap, bool KeyFrame);
    void PrepareVideoFormat(TBitmap& Bitmap);
    bool DirectRoute() const { return CompressorCode.empty() && !Audio; }
    void WriteRawFrame(TBitmap& Bitmap);
    void CreateAudioStream();
    void ReleaseStreams();
    void ReleaseFile();
    void DiscardRecording();

    int Height_ = 0;
    int Width_ = 0;
    TPixelFormat PixelFormat_ = pf24bit;

    std::string CompressorCode;
    int Quality = 5000;
    std::unique_ptr<TAVICreator> DirectWriter;
    PAVIFILE AviFile = nullptr;
    PAVISTREAM VideoStream = nullptr;
    PAVISTREAM CompressedStream = nullptr;
    PAVISTREAM AudioStream = nullptr;
    PAVISTREAM CompressedAudio = nullptr;
    std::int64_t AudioPosition = 0;
    // The output of the compressed recording under way, kept so that a failed recording can
    // remove its file even when filename has been changed since BeginVideo.
    std::string RecordingPath;
    AVISTREAMINFOA StreamInfo{};
    AVICOMPRESSOPTIONS CompressOptions{};
    std::vector<std::uint8_t> FormatBuffer;
    int FormatSize = 0;
    int FrameIndex = 0;
    bool Aborted = false;
    bool VideoInitialized = false;
    bool VideoFinalized = false;
};

// The values the main window's stored layout gives its writer, applied through the setters
// right after construction: 128 x 80 pixels, 1000 ms per frame, stretched, 24 bits per pixel.
void ApplyStoredProperties(TAviWriter_2& writer);
