// One AVI file being written by libavformat's AVI muxer (which switches to OpenDML past 1 GiB
// so that long recordings stay readable). Streams are declared first; the headers are written
// when the first frame arrives, the index and the final header values when the file is finished.
// A file whose writing failed is deleted when it is finished, never left looking complete.
#pragma once

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "platform/vfw/Vfw.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

namespace vfw {

class AviOutputFile {
  public:
    // Creates (truncates) the file at path. AVIERR_FILEOPEN when that fails.
    static HRESULT Create(const std::string& path, std::unique_ptr<AviOutputFile>& file);
    // Deletes the file unless Finish completed it.
    ~AviOutputFile();
    AviOutputFile(const AviOutputFile&) = delete;
    AviOutputFile& operator=(const AviOutputFile&) = delete;

    // Declares a video or audio stream; AVIERR_UNSUPPORTED once writing has begun.
    HRESULT AddStream(const AVISTREAMINFOA& info, int& index);
    AVRational FrameDuration(int index) const;
    // The codec of a stream, from its opened encoder; AVIERR_UNSUPPORTED once writing has begun.
    HRESULT SetStreamCodec(int index, const AVCodecContext* encoder, FOURCC handler);
    // Plain streams that store what they are given: uncompressed bottom-up frames of this
    // format, or 16-bit PCM. AVIERR_UNSUPPORTED once writing has begun.
    HRESULT SetRawVideo(int index, const BITMAPINFOHEADER& format);
    HRESULT SetPcmAudio(int index, const WAVEFORMATEX& format);
    // Writes the headers if not done yet; streams without a codec keep what their stream
    // header says. AVIERR_FILEWRITE when writing fails.
    HRESULT BeginWriting();
    // Stores one packet of a stream; its timestamps are in `timeBase`.
    HRESULT WritePacket(int index, AVPacket* packet, AVRational timeBase);

    // Marks the file as incomplete: Finish will delete it.
    void MarkFailed() { failed_ = true; }
    bool Failed() const { return failed_; }
    // Writes the index and closes the file; deletes it when writing failed at any point.
    // Returns whether a complete file was left. Later calls do nothing.
    bool Finish();

  private:
    AviOutputFile() = default;
    void CloseAndDelete();

    std::string path_;
    AVFormatContext* format_ = nullptr;
    std::vector<AVISTREAMINFOA> infos_;
    bool writing_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace vfw
