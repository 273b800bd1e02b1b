/*
 * Implements the render subcommand. Parse turns the arguments into an Arguments value or throws
 * UsageError. Render then loads the movie, ticks a looping player up to the requested frame, draws
 * the stage into a BGR buffer and writes that buffer as a PNG. RunRenderCommand maps the outcome
 * to an exit status: 0 for success or --help, and 2 for usage errors, with the usage text. It
 * returns 1 for any std::exception from loading, drawing or writing, and reports running out of
 * memory with a message of its own.
 */
#include "cli/RenderCommand.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "cli/PngFile.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    R"(usage: orvanel-cli render MOVIE.swf --frame N --out FRAME.png [--size WxH]
                          [--quality low|medium|high|best]

Draws frame N (counted from 0) as the movie shows it after playing N frames from the first,
looping past the last, and writes it as a PNG image. The stage is stretched over the image,
whose size defaults to the movie's own (its stage in pixels).
)";

// Frames are played one by one to reach N; this bounds the time that takes.
constexpr std::uint64_t kMaxFrame = 10'000'000;
// The largest image side allowed, both for --size and for a movie's own stage size.
constexpr int kMaxSide = 16384;

// Thrown by Parse for bad arguments. It is not a std::exception, so the caller can print the usage
// for these errors alone.
struct UsageError {
    std::string message;
};

struct Arguments {
    std::string movie;
    // Empty until --frame is given, so a missing --frame can be told apart from frame 0.
    std::optional<std::uint64_t> frame;
    std::string out;
    int width = 0, height = 0;  // 0: the movie's own size
    swf::RenderQuality quality = swf::RenderQuality::High;
};

// Reads unsigned decimal text only when it covers the whole string. Empty text, signs, trailing
// characters and values past 64 bits give nothing.
std::optional<std::uint64_t> Number(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Arguments Parse(const std::vector<std::string>& args) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value() takes the next argument by advancing the loop index, so the loop skips over it.
        // An option in last place has no value and is a usage error.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "--frame") {
            parsed.frame = Number(value());
            if (!parsed.frame || *parsed.frame > kMaxFrame)
                throw UsageError{"--frame wants a frame number from 0 to " +
                                 std::to_string(kMaxFrame)};
        } else if (arg == "--out") {
            parsed.out = value();
        } else if (arg == "--size") {
            const std::string& size = value();
            // The first 'x' splits the size. "640x480" gives 640 and 480, while "640", "x480" and
            // "640x480x2" are refused.
            const auto x = size.find('x');
            const auto w = x == std::string::npos ? std::nullopt : Number(size.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : Number(size.substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide)
                throw UsageError{"--size wants WIDTHxHEIGHT, each from 1 to " +
                                 std::to_string(kMaxSide)};
            parsed.width = static_cast<int>(*w);
            parsed.height = static_cast<int>(*h);
        } else if (arg == "--quality") {
            const std::string& q = value();
            if (q == "low")
                parsed.quality = swf::RenderQuality::Low;
            else if (q == "medium")
                parsed.quality = swf::RenderQuality::Medium;
            else if (q == "high")
                parsed.quality = swf::RenderQuality::High;
            else if (q == "best")
                parsed.quality = swf::RenderQuality::Best;
            else
                throw UsageError{"--quality wants low, medium, high or best"};
        } else if (!arg.empty() && arg[0] == '-') {
            // Any other argument starting with '-' is an unknown option, a lone "-" included.
            throw UsageError{"unknown option " + arg};
        } else if (parsed.movie.empty()) {
            // The first plain argument names the movie, and any second one is refused.
            parsed.movie = arg;
        } else {
            throw UsageError{"name one movie only"};
        }
    }
    if (parsed.movie.empty()) throw UsageError{"name the movie to render"};
    if (!parsed.frame) throw UsageError{"--frame is required"};
    if (parsed.out.empty()) throw UsageError{"--out is required"};
    return parsed;
}

void Render(const Arguments& a) {
    const auto movie = swf::LoadMovieFile(a.movie);
    const swf::Rect& stage = movie->header.stage;
    int width = a.width, height = a.height;
    if (width == 0) {
        // The stage in pixels, truncated as the player window sizes itself.
        const std::int64_t w = (static_cast<std::int64_t>(stage.xMax) - stage.xMin) / 20;
        const std::int64_t h = (static_cast<std::int64_t>(stage.yMax) - stage.yMin) / 20;
        // A stage that truncates to under one pixel, or is wider than kMaxSide, cannot size the
        // image, so the user has to give --size.
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
            throw std::runtime_error("\"" + a.movie + "\": its stage is " + std::to_string(w) +
                                     "x" + std::to_string(h) +
                                     " pixels; give an image size with --size");
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
    swf::TimelinePlayer player(movie);
    // Looping wraps play past the last frame back to the start, so --frame may exceed the movie's
    // frame count.
    player.loop = true;
    // Frame 0 is the player's state before any tick, and frame N is reached after N ticks.
    for (std::uint64_t i = 0; i < *a.frame; ++i) player.Tick();

    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets a stride of
    // 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
    swf::RenderTarget target;
    target.topRow = pixels.data();
    target.width = width;
    target.height = height;
    target.stride = stride;
    target.layout = swf::PixelLayout::Bgr24;
    swf::Renderer renderer;
    // ExactFit stretches the stage over the whole image, whatever the aspect ratio of the chosen
    // size.
    renderer.Render(player.Stage(), stage, movie->background, target, swf::ScaleMode::ExactFit,
                    a.quality, player.stageDrawing.get(), player.rootMatrix,
                    player.rootColorTransform);
    // Nothing is written to the --out path until the frame is fully drawn.
    WritePngBgr(a.out, pixels.data(), width, height, stride);
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Declared outside the try, so the handlers below can name the movie.
    Arguments parsed;
    try {
        parsed = Parse(args);
    } catch (const UsageError& e) {
        // The error message comes first, then a blank line, then the full usage.
        std::fprintf(stderr, "orvanel-cli render: %s\n\n%s", e.message.c_str(), kUsage);
        return 2;
    }
    try {
        // std::bad_alloc is caught before std::exception, so a failed allocation, such as a buffer
        // for a large --size, gets its own message naming the movie.
        Render(parsed);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orvanel-cli render: \"%s\": not enough memory\n",
                     parsed.movie.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanel-cli render: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace cli
