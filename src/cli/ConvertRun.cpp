/*
 * Converts one SWF file into one AVI file, with its sound and optionally a WAV copy. ReadMovie
 * checks the header, the player control loads the movie, FrameRange and PlanTiming fix which movie
 * frames are written at what pace, and LayOutPicture sizes them before a TAviWriter_2 is set up. A
 * second thread draws frames into FrameQueue bitmaps while this one writes them with their sound.
 * The result is read back with ReadAviFacts before it is moved to the output or partial name;
 * ConvertError and std::exception failures give a Failed result with the working file removed.
 */
#include "cli/ConvertRun.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "AviWriter_2.h"
#include "cli/CodecOptions.h"
#include "cli/ConvertOutput.h"
#include "cli/ConvertPipeline.h"
#include "cli/ConvertSound.h"
#include "cli/MovieHeaderValues.h"
#include "cli/WavFile.h"
#include "platform/Graphics.h"
#include "platform/flash/ShockwaveFlash.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Stages beyond this are broken headers, not movies (authoring tools stop at 2880 pixels); a few
// frames of that size in flight would not fit memory.
constexpr int kLargestSide = 8192;
// Frames drawn ahead of the writer; a third keeps both threads busy when their speeds vary.
constexpr int kFramesInFlight = 3;
// Progress is passed on at most this often: a frame takes milliseconds.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// A failure the user can act on; the message names what went wrong and what to do.
struct ConvertError {
    std::string Message;
};

// The header's stage size, frame count and rate, with both sides checked to be 1 to kLargestSide.
struct Movie {
    int Width = 0;
    int Height = 0;
    int HeaderFrames = 0;
    std::optional<FrameRate> Rate;  // none when the header gives 0
};

// Errors reading the file become a ConvertError carrying their text; a header that comes back
// empty means the file is no SWF this reads.
Movie ReadMovie(const fs::path& path) {
    std::optional<MovieHeaderValues> header;
    try {
        header = ReadMovieHeaderValues(path.string());
    } catch (const std::exception& error) {
        throw ConvertError{std::string("cannot read the movie: ") + error.what()};
    }
    if (!header)
        throw ConvertError{
            "not a Flash movie this program reads (an .swf file starting with FWS, CWS or ZWS); "
            "check that the file is a whole SWF movie"};
    // Checked before the casts below, so the sides fit in int and the in-flight frame bitmaps stay
    // bounded.
    if (header->width <= 0 || header->height <= 0 || header->width > kLargestSide ||
        header->height > kLargestSide)
        throw ConvertError{"the movie's header gives a stage of " + std::to_string(header->width) +
                           "x" + std::to_string(header->height) +
                           " pixels, which cannot be converted; the file is probably damaged"};
    Movie movie{static_cast<int>(header->width), static_cast<int>(header->height),
                header->frameCount, MovieFrameRate(header->frameRateFixed)};
    return movie;
}

// Errors are ignored: a missing file needs no removal, and a failed clean-up must not replace the
// failure being reported.
void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Removes a working file unless it was moved into place.
struct RemoveUnlessKept {
    fs::path Path;
    bool Kept = false;
    // Runs on every way out of ConvertMovie's try block, so a WAV working file goes on failure,
    // stop or skip; an empty Path does nothing.
    ~RemoveUnlessKept() {
        if (!Path.empty() && !Kept) RemoveQuietly(Path);
    }
};

// The frames to write, checked against the movie's frame count.
std::pair<int, int> FrameRange(const ConvertSettings& settings, int frameCount,
                               const std::string& countSource) {
    // Zero or negative counts are refused before the defaults below, which would make the last
    // frame -1.
    if (frameCount <= 0)
        throw ConvertError{"the movie has no frames to convert (" + countSource + " says " +
                           std::to_string(frameCount) + ")"};
    // Defaults cover the whole movie, 0 to 99 for 100 frames; only the upper ends are checked
    // against the count.
    int from = settings.From.value_or(0);
    int to = settings.To.value_or(frameCount - 1);
    if (from >= frameCount || to >= frameCount)
        throw ConvertError{"frames " + std::to_string(from) + " to " + std::to_string(to) +
                           " were asked for, but the movie has frames 0 to " +
                           std::to_string(frameCount - 1) + " (" + countSource + ")"};
    return {from, to};
}

// The video's frames and their pace: one per movie frame at the given frame time or the movie's
// own rate, or the movie's time resampled at the asked rate.
std::pair<FrameSchedule, TStreamRate> PlanTiming(const ConvertSettings& settings,
                                                 const Movie& movie, int from, int to) {
    // A frame time wins over --fps and writes each movie frame once at 1000 frames per FrameTime
    // seconds, e.g. 25 a second for 40 ms.
    if (settings.FrameTime)
        return {FrameSchedule(from, to), {1000, static_cast<std::uint32_t>(*settings.FrameTime)}};
    // The movie's own rate is needed only from here, so a 0-rate movie still converts with
    // --frame-time.
    if (!movie.Rate)
        throw ConvertError{
            "the movie's header gives a frame rate of 0, so the movie has no speed of its own "
            "to keep; give the video one with --fps N (frames per second) or --frame-time MS"};
    if (!settings.Fps) return {FrameSchedule(from, to), {movie.Rate->Frames, movie.Rate->Seconds}};
    // The schedule decides which movie frame each video frame shows; its range_error is passed on
    // naming the --fps value.
    try {
        return {FrameSchedule(from, to, *movie.Rate, *settings.Fps),
                {settings.Fps->Frames, settings.Fps->Seconds}};
    } catch (const std::range_error& error) {
        throw ConvertError{std::string("--fps ") + RateText(*settings.Fps) + ": " + error.what()};
    }
}

}  // namespace

// result starts as Failed; the try block returns each finished, stopped or skipped outcome, and
// the code after the catches builds the Failed one.
FileResult ConvertMovie(const PlannedFile& file, const fs::path& working,
                        const ConvertSettings& settings, const ProgressFunction& progress,
                        const StopRequest& stop) {
    FileResult result;
    result.Input = file.Input;
    result.Codec = settings.Codec;
    Clock::time_point start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    int framesDone = 0;
    // Decides whether a failure adds the note that an unfinished video was removed; it is cleared
    // once the writer has finished, so later failures (read-back, move) add no note.
    bool recording = false;  // from BeginVideo until the file is finished

    try {
        Movie movie = ReadMovie(file.Input);

        // Set up as the window sets up its control, at the movie's own size.
        auto control = std::make_unique<TShockwaveFlash>();
        control->SetBounds(movie.Width, movie.Height);
        control->SetProperty(flashdispid::Loop, true);
        control->SetProperty(flashdispid::Scale, std::wstring(L"exactFit"));
        control->SetProperty(flashdispid::Menu, false);
        control->SetProperty(flashdispid::BackgroundColor, std::int32_t{-1});
        control->SetProperty(flashdispid::Playing, false);
        control->LoadMovie(0, file.Input.wstring());

        // The player's count from the loaded movie's root; a mismatch with the header only warns,
        // and --frames decides which count bounds the range.
        int actualFrames = static_cast<int>(control->Movie()->root.frames.size());
        if (actualFrames != movie.HeaderFrames) {
            result.Warnings.push_back(
                "the header says " + std::to_string(movie.HeaderFrames) +
                " frames but the movie has " + std::to_string(actualFrames) + "; converting " +
                (settings.Frames == FrameCountSource::Header
                     ? "the header's count (use --frames actual for the movie's own)"
                     : "the movie's own frames (--frames actual)"));
        }
        // A header of 0 with 120 actual frames fails under Header with "its header says 0", but
        // converts 0 to 119 with --frames actual.
        auto [from, to] = settings.Frames == FrameCountSource::Header
                              ? FrameRange(settings, movie.HeaderFrames, "its header")
                              : FrameRange(settings, actualFrames, "counting its frames");
        const auto [schedule, pace] = PlanTiming(settings, movie, from, to);
        result.TotalFrames = schedule.Count();

        PictureLayout picture;
        try {
            picture =
                LayOutPicture(settings.Picture, movie.Width, movie.Height, !settings.Codec.empty());
        } catch (const std::invalid_argument& error) {
            // Re-thrown as ConvertError so the layout's message for the user is reported as is.
            throw ConvertError{error.what()};
        }
        // The control is resized to the stage's rectangle, so each frame is painted at the stage's
        // size, offset by StageLeft and StageTop.
        control->SetBounds(picture.StageWidth, picture.StageHeight);
        control->SetQuality(settings.Picture.Quality);
        // An asked size must be even on both sides for the uncompressed route.
        if (settings.Codec.empty() && picture.Sized &&
            (picture.FrameWidth % 2 != 0 || picture.FrameHeight % 2 != 0))
            throw ConvertError{"uncompressed videos are written only in even sizes, and " +
                               std::to_string(picture.FrameWidth) + "x" +
                               std::to_string(picture.FrameHeight) +
                               " was asked for; give an even --size, or a --codec"};
        // Without an asked size the movie's own sides must be even; a 551x400 movie is told that a
        // compressor would keep the middle 544x400.
        if (settings.Codec.empty() && (movie.Width % 2 != 0 || movie.Height % 2 != 0) &&
            !picture.Sized)
            throw ConvertError{
                "the movie is " + std::to_string(movie.Width) + "x" + std::to_string(movie.Height) +
                " pixels, and uncompressed videos are written only in even "
                "sizes; convert it with a compressor (--codec MPNG loses no "
                "colour, but keeps only the middle " +
                std::to_string(movie.Width / 16 * 16) + "x" +
                std::to_string(movie.Height / 16 * 16) + " pixels), or at an even --size"};
        if (file.Output.has_parent_path()) fs::create_directories(file.Output.parent_path());

        auto writer = std::make_unique<TAviWriter_2>();
        writer->SetWidth(picture.FrameWidth);
        writer->SetHeight(picture.FrameHeight);
        writer->FrameTime = settings.FrameTime.value_or(40);
        // Frame times keep the window's headers exactly; other paces are written as rates.
        if (!settings.FrameTime) writer->ExactRate = pace;
        writer->Stretch = false;
        writer->filename = working.string();
        // The planned total; a stop writes fewer, and the read-back at the end is compared with
        // framesDone, not with this.
        writer->ExpectedFrames = static_cast<std::uint32_t>(result.TotalFrames);
        if (!settings.Codec.empty()) {
            // An unsized layout skips LayOutPicture's 16-pixel check, so a stage under 16 pixels a
            // side is caught here, where the writer's side reads 0.
            if (writer->Width() == 0 || writer->Height() == 0)
                throw ConvertError{"the movie is " + std::to_string(movie.Width) + "x" +
                                   std::to_string(movie.Height) +
                                   " pixels, too small for a compressor (at least 16x16); "
                                   "convert it without --codec"};
            try {
                // A compressor that is missing or refuses this size throws Exception; the message
                // adds the size and the codecs command that lists the compressors that take it.
                writer->SelectCompressor(settings.Codec);
            } catch (const Exception& error) {
                throw ConvertError{error.Message() + " for " + std::to_string(writer->Width()) +
                                   "x" + std::to_string(writer->Height()) +
                                   " frames; `orvanel-cli codecs --size " +
                                   std::to_string(writer->Width()) + "x" +
                                   std::to_string(writer->Height()) + "` lists those that are"};
            }
            ApplyCodecOptions(*writer, settings.CodecOptions);
        }

        // The sound goes with the movie's time: its own pace, or the fixed frame time's.
        std::optional<ConvertSound> sound;
        std::optional<WavFile> wav;
        RemoveUnlessKept wavWorking;
        const bool hasSound = swf::MovieHasSound(*control->Movie());
        if (settings.Audio == AudioMode::Wav && !hasSound)
            result.Warnings.push_back("the movie has no sound, so no NAME.wav was written");
        if (settings.Audio != AudioMode::Off && hasSound) {
            // movie.Rate is present here, because PlanTiming has already thrown for a 0 rate
            // without --frame-time; a 24/1 rate gives 24.
            const double movieRate =
                settings.FrameTime ? 1000.0 / *settings.FrameTime
                                   : static_cast<double>(movie.Rate->Frames) / movie.Rate->Seconds;
            // The sound starts at movie frame from and is given both the movie's rate and the
            // output pace; FrameSamples then yields each written frame's samples.
            sound.emplace(control->SharedMovie(), from, movieRate, pace);
            TAviWriter_2::TAudioSettings audio;
            audio.Mp3 = settings.AudioMp3;
            // Kilobits to bits a second: 192 becomes 192000.
            audio.Mp3BitRate = settings.AudioBitRateKbps * 1000;
            writer->Audio = audio;
            if (settings.Audio == AudioMode::Wav) {
                // Named from the working video; it is moved next to the output only on success,
                // and wavWorking removes it otherwise.
                wavWorking.Path = SoundPathFor(working);
                wav.emplace(wavWorking.Path, ConvertSound::kSampleRate, ConvertSound::kChannels);
            }
        }

        // The uncompressed route keeps the frame's size; the compressed one has the writer's.
        const int videoWidth = settings.Codec.empty() ? picture.FrameWidth : writer->Width();
        const int videoHeight = settings.Codec.empty() ? picture.FrameHeight : writer->Height();

        // Frames are drawn on a thread of their own while this one writes the frame before.
        // Their bitmaps start black and only the stage's rectangle is ever drawn, so bars stay
        // black.
        FrameQueue queue(kFramesInFlight, picture.FrameWidth, picture.FrameHeight);
        std::exception_ptr drawError;
        // schedule is copied, and everything else is shared by reference, which is why JoinOnExit
        // joins before those go. stop is checked before each frame, so after a stop the writer
        // drains only what was already published.
        std::thread drawing([&, schedule = schedule] {
            try {
                for (int i = 0; i < schedule.Count() && !stop; ++i) {
                    TBitmap* frame = queue.AcquireEmpty();
                    if (frame == nullptr) break;
                    control->GotoFrame(schedule.MovieFrame(i));
                    control->PaintTo(frame->Canvas(), picture.StageLeft, picture.StageTop);
                    queue.Publish(frame);
                }
            } catch (...) {
                // Kept, to be rethrown on the writing thread after the frames drawn before it are
                // written.
                drawError = std::current_exception();
            }
            // Finish runs after errors and stops too, so AcquireFull returns null once full_ is
            // empty instead of waiting forever.
            queue.Finish();
        });
        // The drawing thread ends before anything it uses goes away, also on failure.
        struct JoinOnExit {
            FrameQueue& Queue;
            std::thread& Thread;
            // Cancel frees a drawing thread blocked in AcquireEmpty when writing threw while every
            // bitmap was in use; declared after queue and drawing, the guard runs before either is
            // destroyed.
            ~JoinOnExit() {
                Queue.Cancel();
                Thread.join();
            }
        } join{queue, drawing};

        // The recording begins with a blank frame of the frame's size, as the window's does.
        TBitmap blank;
        blank.SetPixelFormat(pf24bit);
        blank.SetSize(picture.FrameWidth, picture.FrameHeight);
        Clock::time_point lastProgress = Clock::now();
        progress(0, result.TotalFrames);
        // Ends when drawing has finished, stopped or failed and no drawn frame is left.
        while (TBitmap* frame = queue.AcquireFull()) {
            // BeginVideo waits for the first drawn frame, so a stop before it leaves recording
            // false.
            if (!recording) {
                writer->BeginVideo(&blank);
                recording = true;
            }
            writer->AddVideoFrame(*frame);
            queue.Release(frame);
            // The uncompressed writer reports a failed write only by removing its file.
            if (settings.Codec.empty() && !fs::exists(working))
                throw ConvertError{"the uncompressed video could not be written to " +
                                   working.parent_path().string() + " after frame " +
                                   std::to_string(schedule.MovieFrame(framesDone)) +
                                   "; check free space and write permission there"};
            if (sound) {
                // framesDone counts written frames, not movie frames; the value count is divided
                // by kChannels, e.g. 3528 values in two channels are 1764 sample frames.
                const auto& samples = sound->FrameSamples(framesDone);
                writer->AddAudio(samples.data(), samples.size() / ConvertSound::kChannels);
                if (wav) wav->Append(samples);
            }
            ++framesDone;
            // The last frame is reported whatever the interval, so the display ends at the total.
            if (Clock::now() - lastProgress >= kProgressInterval ||
                framesDone == result.TotalFrames) {
                progress(framesDone, result.TotalFrames);
                lastProgress = Clock::now();
            }
        }
        if (drawError) std::rethrow_exception(drawError);
        writer->EndFrames();
        writer->FinishVideo();
        recording = false;
        if (wav) wav->Finish();
        writer.reset();
        control.reset();
        result.Frames = framesDone;
        result.Seconds = elapsed();

        // Nothing was drawn before the stop, so no partial video is kept.
        if (framesDone == 0) {
            RemoveQuietly(working);
            result.Status = FileStatus::Interrupted;
            result.Message = "stopped before the first frame; nothing was written";
            return result;
        }
        // The read-back must show the frames written, unless further segments leave some out of
        // the count, and the sides expected for the route.
        std::optional<AviFileFacts> facts = ReadAviFacts(working);
        if (!facts || (!facts->MoreSegments && facts->Frames != framesDone) ||
            facts->Width != videoWidth || facts->Height != videoHeight) {
            RemoveQuietly(working);
            throw ConvertError{
                facts
                    ? "the finished video holds " + std::to_string(facts->Frames) + " frames of " +
                          std::to_string(facts->Width) + "x" + std::to_string(facts->Height) +
                          " instead of " + std::to_string(framesDone) + " of " +
                          std::to_string(videoWidth) + "x" + std::to_string(videoHeight) +
                          "; it was removed. Try another --codec, or none"
                    : "the writer left no complete video (" + working.filename().string() +
                          "); check free space and write permission in " +
                          working.parent_path().string() + ", or try another --codec"};
        }
        // Only a stop leaves fewer frames here, since a drawing error was rethrown above. The
        // partial name replaces any earlier partial, and wavWorking removes the WAV working file.
        if (framesDone < result.TotalFrames) {
            fs::path partial = PartialPathFor(file.Output);
            MoveIntoPlace(working, partial, true);
            result.Status = FileStatus::Interrupted;
            result.Output = partial;
            result.Message = "stopped by " + StopCause(stop) + " after " +
                             std::to_string(framesDone) + " of " +
                             std::to_string(result.TotalFrames) +
                             " frames; the frames done so far are in " + partial.string() +
                             " (an incomplete video); " + file.Output.string() + " was not written";
            return result;
        }
        // Without --overwrite, an output that appeared during the run is kept and this file counts
        // as Skipped.
        if (!MoveIntoPlace(working, file.Output, settings.Overwrite)) {
            RemoveQuietly(working);
            result.Status = FileStatus::Skipped;
            result.Message = file.Output.string() +
                             " appeared while converting and was kept; add --overwrite to "
                             "replace it";
            return result;
        }
        if (wav) {
            // The WAV replaces an existing one whatever --overwrite says.
            MoveIntoPlace(wavWorking.Path, SoundPathFor(file.Output), true);
            wavWorking.Kept = true;
        }
        result.Status = FileStatus::Converted;
        result.Output = file.Output;
        return result;
    } catch (const ConvertError& error) {
        result.Message = error.Message;
    } catch (const std::exception& error) {
        result.Message = error.what();
        // The writer's message carries the platform's code for a failed file write.
        if (result.Message.ends_with("8004406E"))
            result.Message += " (the video could not be written to " +
                              working.parent_path().string() +
                              "; check free space and write permission there)";
    }
    // Every failure removes the working file, also one that already holds frames.
    RemoveQuietly(working);
    result.Status = FileStatus::Failed;
    result.Frames = 0;
    result.Seconds = elapsed();
    if (recording)
        result.Message += "; stopped after " + std::to_string(framesDone) +
                          " frames and removed the unfinished video";
    return result;
}

}  // namespace cli
