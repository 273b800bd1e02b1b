// Pictures of small scripted movies, for tests of what scripts make the engine draw.
#pragma once

#include <string>
#include <vector>

#include "../avm1/ScriptTestMovie.h"
#include "RenderHarness.h"
#include "swf/render/Renderer.h"

namespace tesmarin::test {

// `target.method(args...)` with its result dropped; `target` is a variable or a path, each
// argument a value for `push`.
inline std::string Call(const std::string& target, const std::string& method,
                        const std::vector<std::string>& args = {}) {
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += "push " + *it + "; ";
    return s + "push " + std::to_string(args.size()) + ", \"" + target +
           "\"; getVariable; push \"" + method + "\"; callMethod; pop; ";
}

// Plays the first frame of a movie with a 100 x 100 pixel stage and renders it over white,
// `scale` times over.
inline Image FirstFrame(const Bytes& movie, swf::RenderQuality quality, int scale = 1) {
    swf::TimelinePlayer player(swf::LoadMovie(movie));
    player.Reset();
    Image image;
    image.width = image.height = 100 * scale;
    image.bgra.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    swf::RenderTarget target{image.bgra.data(), image.width, image.height, image.width * 4,
                             swf::PixelLayout::Bgra32};
    swf::Renderer renderer;
    renderer.Render(player.Stage(), {0, 2000, 0, 2000}, {255, 255, 255, 255}, target,
                    swf::ScaleMode::ExactFit, quality, player.stageDrawing.get(), player.rootMatrix,
                    player.rootColorTransform);
    return image;
}

}  // namespace tesmarin::test
