// The conversion run without the window: one movie into one AVI file. The writer is set up as
// the window sets it up (the movie's size, frames centred unscaled on the compressed route)
// unless another size is asked for, at the movie's own pace unless another is asked for; every
// frame is sought on the player control, painted into a 24-bit bitmap and added, and the
// recording is finished. Drawing runs on a
// thread of its own, a few frames ahead of the writing.
//
// The video is written under a working name and moved to the output name only once it is whole
// and reads back with the frames written. On failure the working file is removed. When stop
// holds a signal (Ctrl-C, SIGTERM) no further frame is drawn and the frames already drawn (a few at
// most) are written; those frames are finished into a valid video kept as "<name>.partial.avi",
// never under the output name, and the result says so. With no frame done nothing is kept.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchPlan.h"
#include "cli/ConvertPicture.h"
#include "cli/ConvertResult.h"
#include "cli/ConvertTiming.h"

namespace cli {

// Where the number of frames comes from: the file's header, as the window takes it, or the
// movie's own frames as the player counts them (some tools write 0 into the header).
enum class FrameCountSource { Header, Actual };

// What becomes of a movie's sound: a track in the video (the default, when the movie has
// sound), no track, or a track and a WAV file of it next to the video.
enum class AudioMode { On, Off, Wav };

struct ConvertSettings {
    std::string Codec;                      // four-character code; empty: uncompressed
    std::vector<std::string> CodecOptions;  // "KEY=VALUE" settings of the compressor
    std::optional<int> FrameTime;           // milliseconds per frame; none: the movie's pace
    std::optional<FrameRate> Fps;           // frames per second, resampling the movie's time
    PictureRequest Picture;
    FrameCountSource Frames = FrameCountSource::Header;
    std::optional<int> From;  // first frame, from 0
    std::optional<int> To;    // last frame, included
    bool Overwrite = false;
    AudioMode Audio = AudioMode::On;
    bool AudioMp3 = false;       // MP3 in place of 16-bit PCM
    int AudioBitRateKbps = 192;  // MP3 only
};

using ProgressFunction = std::function<void(int done, int total)>;

// The signal that asked the run to stop (set from a signal handler); 0 while none has.
using StopRequest = std::atomic<int>;

FileResult ConvertMovie(const PlannedFile& file, const std::filesystem::path& working,
                        const ConvertSettings& settings, const ProgressFunction& progress,
                        const StopRequest& stop);

}  // namespace cli
