// Renders every frame of three generated movies at 550 x 400 and prints frames per second:
// a cartoon-like movie (200 curved paths with solid and gradient fills, 50 of them stroked,
// all moving), a bitmap-heavy one and a text-heavy one. For the cartoon movie the same paths
// are also filled and stroked directly with cairo in the same run, at the same sampling (the
// engine's "best" against cairo's default anti-aliasing, its "high" against cairo's fast one),
// with the same fill rule, caps and joins and cairo's gradient patterns made beforehand; both
// sides' frames are compared pixel by pixel first, and the two take turns, keeping their
// fastest of five runs. The ratio of the two times is the engine's overhead over a plain
// rasterizer. Peak memory is printed after one and after twenty more passes through the
// cartoon movie: it must not grow with the frames played. Last, 200 clips moved by their
// onEnterFrame handlers against the same motion written as timeline tags: the same frames
// (compared first), so the ratio is what running the scripts costs. Exits with 1 when the frames
// of either comparison differ.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "CartoonScene.h"
#include "MoviePlayback.h"
#include "ScriptedScene.h"
#include "support/SwfBuilder.h"
#include "support/SwfVectorBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace {

using namespace tesmarin::test;
using namespace bench::cartoon;
using bench::PeakKilobytes;
using bench::Playback;

constexpr int kFrames = 60;

// The gradient of each blob as a cairo pattern (null for solid blobs), built once: the engine
// builds its ramps while drawing, but cairo's patterns are made outside the timed loop so that
// the comparison is with cairo at its best.
std::vector<cairo_pattern_t*> MakePatterns(const std::vector<Blob>& blobs) {
    std::vector<cairo_pattern_t*> patterns;
    for (const Blob& b : blobs) {
        if (b.kind == 0) {
            patterns.push_back(nullptr);
            continue;
        }
        cairo_pattern_t* pattern = b.kind == 1 ? cairo_pattern_create_linear(-16384, 0, 16384, 0)
                                               : cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
        const Color stops[] = {b.color, b.color2, b.color3};
        const double offsets[] = {0, 128 / 255.0, 1};
        for (int s = 0; s < 3; ++s) {
            cairo_pattern_add_color_stop_rgb(pattern, offsets[s], stops[s].r / 255.0,
                                             stops[s].g / 255.0, stops[s].b / 255.0);
        }
        const Transform g = GradientMatrix(b);
        cairo_matrix_t pm;
        cairo_matrix_init(&pm, g.a, g.b, g.c, g.d, g.tx, g.ty);
        cairo_matrix_invert(&pm);
        cairo_pattern_set_matrix(pattern, &pm);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        patterns.push_back(pattern);
    }
    return patterns;
}

// The same frames drawn straight with cairo: one path per blob, filled (even-odd, as the
// engine fills), then stroked with the round caps and joins of the movie's line styles.
void DrawWithCairo(cairo_t* cr, const std::vector<Blob>& blobs,
                   const std::vector<cairo_pattern_t*>& patterns, int frame) {
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        const Blob& b = blobs[i];
        const Transform m = Motion(b, static_cast<int>(i), frame);
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a / 20, m.b / 20, m.c / 20, m.d / 20, m.tx / 20.0, m.ty / 20.0);
        cairo_set_matrix(cr, &cm);
        cairo_new_path(cr);
        double x = b.ops[0].x, y = b.ops[0].y;
        cairo_move_to(cr, x, y);
        for (std::size_t k = 1; k < b.ops.size(); ++k) {
            const ShapeOp& c = b.ops[k];
            cairo_curve_to(cr, x + 2.0 / 3 * (c.cx - x), y + 2.0 / 3 * (c.cy - y),
                           c.x + 2.0 / 3 * (c.cx - c.x), c.y + 2.0 / 3 * (c.cy - c.y), c.x, c.y);
            x = c.x;
            y = c.y;
        }
        cairo_close_path(cr);
        if (patterns[i]) {
            cairo_set_source(cr, patterns[i]);
        } else {
            cairo_set_source_rgb(cr, b.color.r / 255.0, b.color.g / 255.0, b.color.b / 255.0);
        }
        if (b.stroked) {
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, b.lineColor.r / 255.0, b.lineColor.g / 255.0,
                                 b.lineColor.b / 255.0);
            cairo_set_line_width(cr, b.lineWidth);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }
}

Bytes BitmapMovie() {
    SwfBuilder swf(10, kStage, 25, kFrames);
    constexpr int kSize = 128;
    for (int bmp = 0; bmp < 4; ++bmp) {
        std::vector<std::uint32_t> argb(kSize * kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                argb[y * kSize + x] = 0xFF000000u | ((x * 2 + bmp * 60) & 0xFF) << 16 |
                                      ((y * 2) & 0xFF) << 8 | (((x ^ y) * 4) & 0xFF);
            }
        }
        swf.DefineBitsLossless(static_cast<std::uint16_t>(100 + bmp), kSize, kSize, argb, false);
    }
    constexpr int kObjects = 30;
    for (int i = 0; i < kObjects; ++i) {
        const std::int32_t half = kSize * 20 / 2;
        const Transform m{20, 0, 0, 20, -half, -half};
        swf.Tag(
            32,
            DefineShapeRawBody(
                static_cast<std::uint16_t>(i + 1), 3, {-half, half, -half, half},
                {BitmapFill(i % 2 ? 0x40 : 0x41, static_cast<std::uint16_t>(100 + i % 4), m)}, {},
                Polygon({{-half, -half}, {half, -half}, {half, half}, {-half, half}}, -1, 1)));
    }
    for (int f = 0; f < kFrames; ++f) {
        for (int i = 0; i < kObjects; ++i) {
            Placement p;
            p.depth = static_cast<std::uint16_t>(i + 1);
            if (f == 0) p.character = static_cast<std::uint16_t>(i + 1);
            p.move = f > 0;
            const double a = f * 0.05 + i;
            const double s = 0.8 + 0.4 * std::sin(a);
            p.matrix = Transform{s * std::cos(a), s * std::sin(a),       -s * std::sin(a),
                                 s * std::cos(a), (i % 6) * 1900 + 1300, (i / 6) * 1500 + 1200};
            swf.PlaceObject2(p);
        }
        swf.ShowFrame();
    }
    swf.End();
    return swf.Build();
}

Bytes TextMovie() {
    SwfBuilder swf(10, kStage, 25, kFrames);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> jitter(-60, 60);
    std::vector<std::vector<ShapeOp>> glyphs;
    for (int g = 0; g < 26; ++g) {
        // A letter-like ring: outer and inner contour, curved corners.
        std::vector<ShapeOp> ops;
        for (int contour = 0; contour < 2; ++contour) {
            const int lo = contour == 0 ? 80 : 300, hi = contour == 0 ? 900 : 680;
            const int top = contour == 0 ? -1000 : -750, bottom = contour == 0 ? 0 : -250;
            ShapeOp move;
            move.type = ShapeOp::Type::Move;
            move.x = lo;
            move.y = bottom;
            move.fill0 = 1;
            ops.push_back(move);
            const std::pair<int, int> corners[] = {
                {lo, top}, {hi, top}, {hi, bottom}, {lo, bottom}};
            std::pair<int, int> from{lo, bottom};
            for (const auto& c : corners) {
                ShapeOp curve;
                curve.type = ShapeOp::Type::Curve;
                curve.cx = (from.first + c.first) / 2 + jitter(rng);
                curve.cy = (from.second + c.second) / 2 + jitter(rng);
                curve.x = c.first;
                curve.y = c.second;
                ops.push_back(curve);
                from = c;
            }
        }
        glyphs.push_back(ops);
    }
    swf.Tag(10, DefineFontBody(1, glyphs));
    constexpr int kLines = 28;
    for (int line = 0; line < kLines; ++line) {
        TextRunDef run;
        run.fontId = 1;
        run.height = 240;
        run.color = Color{static_cast<std::uint8_t>(line * 9), 40, 90, 255};
        run.x = 0;
        run.y = 240;
        for (int k = 0; k < 60; ++k) run.glyphs.push_back({(line * 7 + k * 3) % 26, 170});
        swf.Tag(11, DefineTextBody(static_cast<std::uint16_t>(10 + line), {0, 10400, 0, 300},
                                   {1, 0, 0, 1, 0, 0}, {run}, false));
    }
    for (int f = 0; f < kFrames; ++f) {
        for (int line = 0; line < kLines; ++line) {
            Placement p;
            p.depth = static_cast<std::uint16_t>(line + 1);
            if (f == 0) p.character = static_cast<std::uint16_t>(10 + line);
            p.move = f > 0;
            p.matrix = Transform{1, 0, 0, 1, 200 + (f * 7 + line * 13) % 200, 100 + line * 280};
            swf.PlaceObject2(p);
        }
        swf.ShowFrame();
    }
    swf.End();
    return swf.Build();
}

using Clock = std::chrono::steady_clock;

double RenderAll(const Bytes& file, int passes, swf::RenderQuality quality) {
    Playback playback(file);
    playback.Run(1, quality);  // warm-up: decoding, caches, pages
    return playback.Run(passes, quality);
}

}  // namespace

int main() {
    std::printf("one thread per side; %u cores on this machine\n",
                std::thread::hardware_concurrency());
    const auto blobs = MakeBlobs();
    const Bytes cartoon = CartoonMovie(blobs, kFrames);
    const Bytes bitmaps = BitmapMovie();
    const Bytes text = TextMovie();

    // Memory first, while the process's peak is this playback's own.
    {
        Playback longRun(cartoon);
        longRun.Run(1, swf::RenderQuality::High);
        const long afterOne = PeakKilobytes();
        longRun.Run(20, swf::RenderQuality::High);
        const long afterMore = PeakKilobytes();
        std::printf("peak memory: %ld KiB after %d frames, %ld KiB after %d more\n", afterOne,
                    kFrames, afterMore, 20 * kFrames);
    }

    // The engine against plain cairo at the same sampling: "best" (16 sub-scanlines) against
    // cairo's default anti-aliasing, "high" (4) against CAIRO_ANTIALIAS_FAST. The two sides
    // take turns, and each keeps its fastest run, so that a busy machine disturbs the ratio as
    // little as possible. Before timing, a few frames of both are compared pixel by pixel.
    const int passes = 3;
    const int frames = passes * kFrames;
    const auto patterns = MakePatterns(blobs);
    struct Pairing {
        swf::RenderQuality quality;
        cairo_antialias_t antialias;
        const char* name;
        int tolerance;  // one step of coverage at the engine's vertical sampling
    };
    const Pairing pairings[] = {
        {swf::RenderQuality::Best, CAIRO_ANTIALIAS_DEFAULT, "best vs cairo default", 256 / 16},
        {swf::RenderQuality::High, CAIRO_ANTIALIAS_FAST, "high vs cairo fast", 256 / 4},
    };
    bool allAgree = true;
    for (const Pairing& pairing : pairings) {
        Playback engineSide(cartoon);
        engineSide.Run(1, pairing.quality);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, pairing.antialias);
        // Same frames, same pixels: edge pixels may differ by a step of coverage and gradients
        // slightly (the engine's ramps follow the reference player); whole shapes may not.
        const int kTolerance = pairing.tolerance;
        long differing = 0, compared = 0;
        for (int f = 0; f < kFrames; f += kFrames / 4) {
            engineSide.RenderFrame(static_cast<std::uint32_t>(f), pairing.quality);
            DrawWithCairo(cr, blobs, patterns, f);
            cairo_surface_flush(surface);
            const unsigned char* theirs = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const auto& ours = engineSide.Pixels();
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned char* a = theirs + y * stride + x * 4;
                    const std::uint8_t* b = &ours[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                    bool differs = false;
                    for (int c = 0; c < 4; ++c)
                        differs = differs || std::abs(a[c] - b[c]) > kTolerance;
                    differing += differs;
                    ++compared;
                }
            }
        }
        const double share = 100.0 * differing / compared;
        const bool agree = share < 1.0;
        allAgree = allAgree && agree;

        for (int f = 0; f < kFrames; ++f) DrawWithCairo(cr, blobs, patterns, f);
        double engine = 1e9, plain = 1e9;
        for (int round = 0; round < 5; ++round) {
            engine = std::min(engine, engineSide.Run(passes, pairing.quality));
            const auto start = Clock::now();
            for (int pass = 0; pass < passes; ++pass) {
                for (int f = 0; f < kFrames; ++f) DrawWithCairo(cr, blobs, patterns, f);
            }
            cairo_surface_flush(surface);
            plain = std::min(plain, std::chrono::duration<double>(Clock::now() - start).count());
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        std::printf(
            "cartoon (200 paths, 50 strokes), %s: engine %.1f fps, plain cairo %.1f fps, "
            "ratio %.2f (target <= 1.30); frames agree: %s (%.2f %% of pixels off by more than "
            "%d)\n",
            pairing.name, frames / engine, frames / plain, engine / plain, agree ? "yes" : "NO",
            share, kTolerance);
    }
    for (cairo_pattern_t* p : patterns) {
        if (p) cairo_pattern_destroy(p);
    }
    for (auto quality :
         {swf::RenderQuality::Low, swf::RenderQuality::Medium, swf::RenderQuality::Best}) {
        static const char* names[] = {"low", "medium", "high", "best"};
        std::printf("cartoon at quality %s: %.1f fps\n", names[static_cast<int>(quality)],
                    frames / RenderAll(cartoon, passes, quality));
    }
    std::printf("bitmaps (30 rotating smoothed bitmaps): %.1f fps\n",
                frames / RenderAll(bitmaps, passes, swf::RenderQuality::High));
    std::printf("text (28 lines of 60 glyphs): %.1f fps\n",
                frames / RenderAll(text, passes, swf::RenderQuality::High));

    Playback scripted(bench::scripted::ScriptedMovie(blobs, kFrames));
    Playback tags(bench::scripted::TimelineMovie(blobs, kFrames));
    bool scriptsAgree = true;
    for (int f = 0; f < kFrames; f += kFrames / 4) {
        scripted.RenderFrame(static_cast<std::uint32_t>(f), swf::RenderQuality::High);
        tags.RenderFrame(static_cast<std::uint32_t>(f), swf::RenderQuality::High);
        scriptsAgree = scriptsAgree && scripted.Pixels() == tags.Pixels();
    }
    double withScripts = 1e9, withTags = 1e9;
    for (int round = 0; round < 5; ++round) {
        withScripts = std::min(withScripts, scripted.Run(passes, swf::RenderQuality::High));
        withTags = std::min(withTags, tags.Run(passes, swf::RenderQuality::High));
    }
    std::printf(
        "200 clips moved by onEnterFrame: %.1f fps; the same motion from timeline tags: %.1f fps; "
        "ratio %.2f (target <= 1.20); frames agree: %s\n",
        frames / withScripts, frames / withTags, withScripts / withTags,
        scriptsAgree ? "yes" : "NO");

    return allAgree && scriptsAgree ? 0 : 1;
}
