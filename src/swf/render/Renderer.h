// Draws a display tree into caller-owned pixels. One Renderer is meant to live as long as the
// movie it draws: it keeps its scratch buffers between frames so that a frame touches no fresh
// memory.
#pragma once

#include <memory>

#include "swf/DisplayTree.h"
#include "swf/Geometry.h"
#include "swf/RenderTarget.h"

namespace swf {

// How the stage rectangle is fitted into the output (the player's Scale property).
enum class ScaleMode {
    ShowAll,   // whole stage visible, aspect kept, centred (borders show the background)
    NoBorder,  // output covered, aspect kept, centred (stage edges may be cut)
    ExactFit,  // stage stretched to the output on both axes
    NoScale    // one pixel per 20 twips, centred
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Fills the whole target with the background, then draws the display list over it with the
    // stage mapped by the scale mode. Characters that cannot be drawn yet are skipped. A target
    // without pixels, or with rows shorter than its width, is left alone. `rootDrawing`, what
    // scripts drew into the root, goes under the display list. `rootMatrix` and `rootColor`
    // are what scripts set on the root itself; they apply to everything on the stage.
    void Render(const DisplayList& root, const Rect& stageTwips, Rgba background,
                const RenderTarget& target, ScaleMode mode, RenderQuality quality,
                const DrawingShape* rootDrawing = nullptr, const Matrix& rootMatrix = Matrix{},
                const ColorTransform& rootColor = ColorTransform{});

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace swf
