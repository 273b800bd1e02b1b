// Renders the filter scene (30 moving clips at 550 x 400, half blurred, half glowing with a
// drop shadow, two passes each) beside the cartoon scene, both at quality high through one
// player and one renderer each, and prints frames per second. The filter scene is rendered
// twice more, with every blur 4 and 32 stage pixels: the box blur is a running sum, so the
// larger blur should cost little more than its larger layers. Peak memory is printed after one
// and after twenty more passes: layers come from a pool and must not grow with the frames.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "CartoonScene.h"
#include "MoviePlayback.h"
#include "support/SwfFilterBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace {

using namespace tesmarin::test;
using namespace bench::cartoon;
using bench::PeakKilobytes;
using bench::Playback;

constexpr int kFrames = 60;
constexpr int kClips = 30;

// Each clip is a sprite holding one of the cartoon's blobs; even clips are blurred, odd ones
// glow and cast a shadow.
Bytes FilterMovie(const std::vector<Blob>& blobs, double blur) {
    SwfBuilder swf(10, kStage, 25, kFrames);
    DefineBlobSprites(swf, blobs, kClips);
    BlurSettings glow;
    glow.blurX = glow.blurY = blur;
    glow.passes = 2;
    glow.strength = 1.5;
    BlurSettings shadow = glow;
    shadow.angle = 45;
    shadow.distance = 4;
    shadow.strength = 0.8;
    for (int f = 0; f < kFrames; ++f) {
        for (int i = 0; i < kClips; ++i) {
            Placement p;
            p.depth = static_cast<std::uint16_t>(i + 1);
            if (f == 0) {
                p.character = static_cast<std::uint16_t>(2 + 2 * i);
                p.filterList = i % 2 == 0 ? FilterList({BlurFilter(blur, blur, 2)})
                                          : FilterList({GlowFilter({255, 220, 0, 200}, glow),
                                                        DropShadowFilter({0, 0, 0, 160}, shadow)});
            }
            p.move = f > 0;
            p.matrix = Motion(blobs[static_cast<std::size_t>(i)], i, f);
            swf.PlaceObject3(p);
        }
        swf.ShowFrame();
    }
    swf.End();
    return swf.Build();
}

}  // namespace

int main() {
    std::printf("one thread; %u cores on this machine\n", std::thread::hardware_concurrency());
    const auto blobs = MakeBlobs();
    const Bytes cartoon = CartoonMovie(blobs, kFrames);
    const Bytes filters = FilterMovie(blobs, 10);

    {
        Playback longRun(filters);
        longRun.Run(1, swf::RenderQuality::High);
        const long afterOne = PeakKilobytes();
        for (int pass = 0; pass < 20; ++pass) longRun.Run(1, swf::RenderQuality::High);
        std::printf("filter scene peak memory: %ld KiB after %d frames, %ld KiB after %d more\n",
                    afterOne, kFrames, PeakKilobytes(), 20 * kFrames);
    }

    // The scenes take turns, each keeping its fastest of five runs.
    struct Side {
        const char* name;
        std::unique_ptr<Playback> playback;
        double best = 1e9;
    };
    std::vector<Side> sides;
    sides.push_back({"cartoon (200 paths, 50 strokes)", std::make_unique<Playback>(cartoon)});
    sides.push_back({"filter_bench (30 clips, blur 10 / glow + shadow 10, 2 passes)",
                     std::make_unique<Playback>(filters)});
    sides.push_back(
        {"filter_bench with blur 4", std::make_unique<Playback>(FilterMovie(blobs, 4))});
    sides.push_back(
        {"filter_bench with blur 32", std::make_unique<Playback>(FilterMovie(blobs, 32))});
    for (Side& s : sides) s.playback->Run(1, swf::RenderQuality::High);  // warm-up: caches, pages
    for (int round = 0; round < 5; ++round) {
        for (Side& s : sides)
            s.best = std::min(s.best, s.playback->Run(1, swf::RenderQuality::High));
    }
    for (const Side& s : sides) {
        std::printf("%s at quality high: %.1f fps\n", s.name, kFrames / s.best);
    }
    std::printf("filter scene time / cartoon time: %.2f; blur 32 time / blur 4 time: %.2f\n",
                sides[1].best / sides[0].best, sides[3].best / sides[2].best);
    return 0;
}
