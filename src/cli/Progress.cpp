/*
 * Keeps a map of live bars keyed by slot and draws them as the last lines of the text stream. It
 * remembers how many lines it drew, so the next redraw or erase can move the cursor back over
 * exactly those. Every line printed above the bars goes through Print, which erases them first.
 * Started, Finished and Note then force a redraw, while Advanced redraws at most once per
 * kRedrawInterval. JSON lines go to their own stream after an erase, and the destructor erases
 * whatever is still drawn.
 */
#include "cli/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// Bars are redrawn at most this often; a frame takes milliseconds, a terminal write more.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Output is cut at 255 characters, since snprintf writes at most the buffer size including the
// terminator.
std::string Format(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

int TerminalWidth(std::FILE* stream) {
    winsize size{};
    // Streams that are not terminals, where the ioctl fails, and terminals narrower than 40
    // columns are both treated as 80 wide.
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col >= 40) return size.ws_col;
    return 80;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20)
                    out += Format("\\u%04x", c);
                else
                    out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

std::string OutcomeLine(const FileResult& result) {
    std::string input = result.Input.string();
    switch (result.Status) {
        case FileStatus::Converted: {
            // Zero or negative seconds report 0 frames per second instead of dividing by zero.
            double fps = result.Seconds > 0 ? result.Frames / result.Seconds : 0;
            return Format("converted  %s -> %s (%d frames, %.1f s, %.1f frames/s)", input.c_str(),
                          result.Output.string().c_str(), result.Frames, result.Seconds, fps);
        }
        case FileStatus::Failed:
            return "failed     " + input + ": " + result.Message;
        case FileStatus::Skipped:
            return "skipped    " + input + ": " + result.Message;
        case FileStatus::Interrupted:
            return "stopped    " + input + ": " + result.Message;
    }
    // Reached only for a Status outside the four cases.
    return input;
}

}  // namespace

std::string StopCause(int signal) {
    if (signal == SIGINT) return "Ctrl-C (SIGINT)";
    if (signal == SIGTERM) return "SIGTERM";
    // Any other signal is named by its number.
    return "signal " + std::to_string(signal);
}

const char* StatusName(FileStatus status) {
    switch (status) {
        case FileStatus::Converted:
            return "converted";
        case FileStatus::Failed:
            return "failed";
        case FileStatus::Skipped:
            return "skipped";
        case FileStatus::Interrupted:
            return "interrupted";
    }
    return "failed";
}

std::string ClockText(double seconds) {
    // Negative input counts as zero, and seconds are rounded to the nearest whole. 59.6 gives
    // "1:00", and 3725 gives "1:02:05".
    long total = std::lround(std::max(0.0, seconds));
    if (total >= 3600) return Format("%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return Format("%ld:%02ld", total / 60, total % 60);
}

std::string JsonLine(const FileResult& result, const std::string& moreFields) {
    double fps = result.Seconds > 0 ? result.Frames / result.Seconds : 0;
    std::string line = "{\"input\":" + JsonString(result.Input.string()) +
                       ",\"output\":" + JsonString(result.Output.string()) +
                       ",\"status\":" + JsonString(StatusName(result.Status)) +
                       Format(",\"frames\":%d,\"total_frames\":%d,\"seconds\":%.3f,\"fps\":%.2f",
                              result.Frames, result.TotalFrames, result.Seconds, fps) +
                       ",\"codec\":" + JsonString(result.Codec) +
                       ",\"message\":" + JsonString(result.Message) + ",\"warnings\":[";
    for (size_t i = 0; i < result.Warnings.size(); ++i)
        line += (i ? "," : "") + JsonString(result.Warnings[i]);
    line += "]";
    // moreFields is added as raw text, so it must already be well-formed "key":value pairs.
    if (!moreFields.empty()) line += "," + moreFields;
    return line + "}";
}

ProgressDisplay::ProgressDisplay(ProgressOptions options, std::FILE* text, std::FILE* json)
    : options_(options), text_(text), json_(json) {}

ProgressDisplay::~ProgressDisplay() {
    Erase();
}

void ProgressDisplay::Started(int slot, const std::string& name) {
    // Starting a slot that is already in use replaces its bar and restarts its clock.
    bars_[slot] = Bar{name, 0, 0, Clock::now()};
    Redraw(true);
}

void ProgressDisplay::Advanced(int slot, int done, int total) {
    auto it = bars_.find(slot);
    // Progress for a slot that was never started, or has already finished, is ignored.
    if (it == bars_.end()) return;
    it->second.Done = done;
    it->second.Total = total;
    Redraw(false);
}

void ProgressDisplay::Finished(int slot, const FileResult& result) {
    bars_.erase(slot);
    // --quiet hides only converted files. Failed, skipped and stopped files are still printed,
    // together with their warnings.
    bool shown = !options_.Quiet || result.Status != FileStatus::Converted;
    if (shown) Print(OutcomeLine(result));
    for (const std::string& warning : result.Warnings)
        if (shown) Print("           warning: " + warning);
    if (options_.Json) {
        // The bars may share the terminal with the JSON lines.
        Erase();
        std::fprintf(json_, "%s\n", JsonLine(result).c_str());
        std::fflush(json_);
    }
    Redraw(true);
}

void ProgressDisplay::Note(const std::string& text) {
    Print(text);
    Redraw(true);
}

void ProgressDisplay::Summary(int converted, int failed, int skipped, int interrupted) {
    Erase();
    std::string line = Format("%d converted, %d failed, %d skipped", converted, failed, skipped);
    if (interrupted) line += Format(", %d stopped part-way", interrupted);
    std::fprintf(text_, "%s\n", line.c_str());
    std::fflush(text_);
}

void ProgressDisplay::Print(const std::string& line) {
    Erase();
    std::fprintf(text_, "%s\n", line.c_str());
    std::fflush(text_);
}

void ProgressDisplay::Erase() {
    if (drawnLines_ == 0) return;
    // To the start of the first bar, then clear everything below it.
    std::fprintf(text_, "\x1b[%dF\x1b[J", drawnLines_);
    drawnLines_ = 0;
}

void ProgressDisplay::Redraw(bool force) {
    if (!options_.Bars) return;
    Clock::time_point now = Clock::now();
    // An unforced redraw within kRedrawInterval of the last draw is dropped, so the newest count
    // appears only at the next redraw.
    if (!force && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    int width = TerminalWidth(text_);
    std::string frame;
    if (drawnLines_ > 0) frame += Format("\x1b[%dF", drawnLines_);
    // Bars are drawn in slot order, since std::map iterates by key. Each line is cleared with
    // \x1b[2K first, so a shorter line leaves nothing of the old one behind.
    for (const auto& [slot, bar] : bars_) frame += "\x1b[2K" + BarLine(bar, width) + "\n";
    frame += "\x1b[J";
    std::fputs(frame.c_str(), text_);
    std::fflush(text_);
    // drawnLines_ is the number of bar lines on screen now, which Erase and the next Redraw use to
    // move back. With no bars left it becomes 0, after \x1b[J has cleared the old bars.
    drawnLines_ = static_cast<int>(bars_.size());
}

std::string ProgressDisplay::BarLine(const Bar& bar, int width) const {
    double elapsed = std::chrono::duration<double>(Clock::now() - bar.Start).count();
    // The rate is averaged over the bar's whole life since Started, not over recent frames.
    double fps = elapsed > 0 ? bar.Done / elapsed : 0;
    // Fixed-width figures keep the bar from jumping as the numbers grow.
    std::string count = Format("%d/%d", bar.Done, bar.Total);
    std::string figures;
    if (bar.Total == 0)
        figures = Format(" %-46s", "loading the movie");
    else if (bar.Done == 0 || fps <= 0)
        figures = Format(" %13s frames %-27s", count.c_str(), "");
    else
        figures = Format(" %13s frames %7.1f fps %8s left", count.c_str(), fps,
                         ClockText((bar.Total - bar.Done) / fps).c_str());
    // Names over 30 characters keep only their last 27, behind "...", so the end of the file name
    // stays visible.
    std::string name =
        bar.Name.size() > 30 ? "..." + bar.Name.substr(bar.Name.size() - 27) : bar.Name;
    // The cells left for the bar after the name, " [", "]" and the figures, so that the whole line
    // ends one column short of the terminal width.
    int cells = width - 1 - static_cast<int>(name.size()) - 3 - static_cast<int>(figures.size());
    // Below 10 cells the bar itself is dropped, and the name and figures are cut to width - 1
    // characters.
    if (cells < 10) return (name + figures).substr(0, static_cast<size_t>(width - 1));
    // The product is taken in long. Example: 50 cells at 300 of 1200 frames fill 12.
    int filled =
        bar.Total > 0 ? static_cast<int>(static_cast<long>(cells) * bar.Done / bar.Total) : 0;
    return name + " [" + std::string(filled, '#') + std::string(cells - filled, '-') + "]" +
           figures;
}

}  // namespace cli
