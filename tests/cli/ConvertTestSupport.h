// Running the real orvanel-cli binary from tests, and movies for it to convert.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/AviReadBack.h"
#include "support/SwfBuilder.h"

namespace convert_test {

using tesmarin::test::Bytes;

inline std::string CliPath() {
    return TESMARIN_BINARY_DIR "/src/cli/orvanel-cli";
}
inline std::string SamplePath() {
    return TESMARIN_SOURCE_DIR "/samples/sample.swf";
}

struct CliRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs orvanel-cli with args, in a process group of its own (whose id is its process id). While
// it runs, whileRunning is called with its process id every few milliseconds until it returns
// true.
inline CliRun RunCliWith(const std::vector<std::string>& args,
                         const std::function<bool(pid_t)>& whileRunning) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    std::string binary = CliPath();
    std::vector<char*> argv{binary.data()};
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    CliRun run;
    bool done = false;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        poll(fds, 2, 20);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.Out : run.Err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
        if (whileRunning && !done) done = whileRunning(pid);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Runs orvanel-cli with args. When interruptWhen is given it is polled while the program runs,
// and the first time it holds, `interrupts` SIGINTs are sent (as Ctrl-C sends one), far enough
// apart to be separate presses.
inline CliRun RunCli(const std::vector<std::string>& args,
                     const std::function<bool()>& interruptWhen = {}, int interrupts = 1) {
    if (!interruptWhen) return RunCliWith(args, {});
    return RunCliWith(args, [&](pid_t pid) {
        if (!interruptWhen()) return false;
        for (int i = 0; i < interrupts; ++i) {
            kill(pid, SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return true;
    });
}

// Process ids of the children of parent, from /proc.
inline std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ')'.
        size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(line));
    }
    return children;
}

// Runs orvanel-cli with its standard error on a terminal of its own (standard output goes
// nowhere); returns what the terminal showed.
inline std::string RunCliOnTerminal(const std::vector<std::string>& args) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
    std::string slave = ptsname(master);
    std::string binary = CliPath();
    std::vector<std::string> copies = args;
    std::vector<char*> argv{binary.data()};
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int terminal = open(slave.c_str(), O_RDWR);
        int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        dup2(terminal, 2);
        close(master);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    ssize_t n;
    // Reading fails (EIO) once the program has ended and closed the terminal.
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        shown.append(buffer, static_cast<size_t>(n));
    close(master);
    waitpid(pid, nullptr, 0);
    return shown;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A movie of `frames` frames on a width x height stage (pixels): a grey background and a
// coloured square that moves and changes colour every frame, so that every frame differs. The
// header claims headerFrames when given.
inline Bytes MovingSquareMovie(
    int frames, int width, int height, std::optional<std::uint16_t> headerFrames = std::nullopt,
    tesmarin::test::SwfCompression compression = tesmarin::test::SwfCompression::None) {
    using namespace tesmarin::test;
    SwfBuilder movie(8, {0, width * 20, 0, height * 20}, 25,
                     headerFrames.value_or(static_cast<std::uint16_t>(frames)));
    movie.SetBackgroundColor({90, 90, 100});
    for (int k = 0; k < frames; ++k) {
        std::uint16_t id = static_cast<std::uint16_t>(k + 1);
        std::uint8_t shade = static_cast<std::uint8_t>(k * 37 % 256);
        int side = std::min(width, height) / 3 * 20;
        int x = (k * 7 % std::max(1, width - side / 20)) * 20;
        movie.DefineShape(ShapeDef::Rectangle(
            id, {x, x + side, 200, 200 + side},
            FillStyle::Solid({shade, static_cast<std::uint8_t>(255 - shade), 60})));
        Placement place;
        place.depth = 1;
        place.character = id;
        place.move = k > 0;
        movie.PlaceObject2(place);
        movie.ShowFrame();
    }
    movie.End();
    return movie.Build(compression);
}

// Waits (polling) until some file in folder has a name containing part and at least minBytes.
inline bool FileGrowing(const std::filesystem::path& folder, const std::string& part,
                        std::uintmax_t minBytes) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.path().filename().string().find(part) != std::string::npos &&
            entry.file_size(error) >= minBytes)
            return true;
    return false;
}

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Frames `indices` (counted from 0) of a video or image that FFmpeg reads, as top-down BGR.
inline std::vector<std::vector<std::uint8_t>> DecodeFramesBgr(const std::string& path, int width,
                                                              int height,
                                                              const std::vector<int>& indices) {
    std::string select;
    for (int index : indices)
        select +=
            (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(index) + ")";
    std::string command = "ffmpeg -v error -i " + ShellQuoted(path) + " -vf \"select=" + select +
                          "\" -vsync passthrough -f rawvideo -pix_fmt bgr24 - 2>/dev/null";
    std::vector<std::vector<std::uint8_t>> frames;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return frames;
    std::vector<std::uint8_t> frame(static_cast<size_t>(width) * height * 3);
    while (std::fread(frame.data(), 1, frame.size(), pipe) == frame.size()) frames.push_back(frame);
    pclose(pipe);
    return frames;
}

// Frame `frame` of a movie as `orvanel-cli render` draws it, as top-down BGR.
inline std::vector<std::uint8_t> RenderedFrameBgr(const std::string& movie, int frame, int width,
                                                  int height,
                                                  const std::filesystem::path& scratch) {
    std::string png = (scratch / ("render-" + std::to_string(frame) + ".png")).string();
    CliRun run = RunCli({"render", movie, "--frame", std::to_string(frame), "--out", png});
    if (run.ExitCode != 0) return {};
    auto frames = DecodeFramesBgr(png, width, height, {0});
    return frames.empty() ? std::vector<std::uint8_t>{} : frames[0];
}

// Columns [left, left + width) of a top-down BGR frame.
inline std::vector<std::uint8_t> Columns(const std::vector<std::uint8_t>& frame, int frameWidth,
                                         int height, int left, int width) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        auto row = frame.begin() + (static_cast<std::ptrdiff_t>(y) * frameWidth + left) * 3;
        out.insert(out.end(), row, row + width * 3);
    }
    return out;
}

// Values of "key":"..." or "key":number in each JSON line of text, in order.
inline std::vector<std::string> JsonField(const std::string& text, const std::string& key) {
    std::vector<std::string> values;
    std::string needle = "\"" + key + "\":";
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        size_t start = at + needle.size();
        if (text[start] == '"') {
            size_t end = text.find('"', start + 1);
            values.push_back(text.substr(start + 1, end - start - 1));
        } else {
            size_t end = text.find_first_of(",}", start);
            values.push_back(text.substr(start, end - start));
        }
    }
    return values;
}

inline std::vector<std::string> FilesNamed(const std::filesystem::path& folder,
                                           const std::string& part) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.path().filename().string().find(part) != std::string::npos)
            names.push_back(entry.path().string());
    return names;
}

}  // namespace convert_test
