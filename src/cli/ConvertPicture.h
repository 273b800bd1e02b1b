// The size a movie is converted at and where its stage goes in each video frame. Without a size
// asked for, a frame is the stage at its own size (the compressed route then cuts it down to
// multiples of 16, centred, as the window does). With one, the stage is drawn at that size:
// stretched over the whole frame ("exactFit") or as large as fits with its proportions kept and
// black bars around it ("showAll"). Compressors take only multiples of 16, so there the frame
// is the asked size rounded down to them and the stage is drawn to fit it, not cut.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "swf/RenderTarget.h"

namespace cli {

enum class StageFit { ExactFit, ShowAll };

// Sides the command line accepts, in pixels.
constexpr int kLargestVideoSide = 8192;

struct PictureRequest {
    int Width = 0, Height = 0;  // --size; 0: not asked for
    double Scale = 0;           // --scale; 0: not asked for
    StageFit Fit = StageFit::ExactFit;
    swf::RenderQuality Quality = swf::RenderQuality::High;
};

struct PictureLayout {
    int FrameWidth = 0, FrameHeight = 0;
    // The stage's rectangle in the frame.
    int StageLeft = 0, StageTop = 0, StageWidth = 0, StageHeight = 0;
    bool Sized = false;  // a size was asked for
};

// "640x480", each side from 1 to kLargestVideoSide.
std::optional<std::pair<int, int>> ParseVideoSize(const std::string& text);

// The frame and the stage's place in it for a stage of stageWidth x stageHeight pixels;
// multiplesOf16 for the compressed route. Throws std::invalid_argument, with a message for the
// user, when the size comes out empty or too large.
PictureLayout LayOutPicture(const PictureRequest& request, int stageWidth, int stageHeight,
                            bool multiplesOf16);

}  // namespace cli
