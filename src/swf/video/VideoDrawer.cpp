/*
 * Draws a video picture by dressing one reusable single-layer shape as a rectangle filled with the
 * picture as an unrepeated bitmap, then handing it to the ShapeDrawer. Pictures come from the
 * VideoPlayback member, so a picture decoded for one draw can serve later ones.
 */
#include "swf/video/VideoDrawer.h"

#include "swf/Geometry.h"

namespace swf {

namespace {

ShapeEdge Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    ShapeEdge e;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    // The control point sits midway, so the quadratic edge draws as a straight line; fill1 names
    // the layer's one fill style.
    e.cx = (x0 + x1) / 2;
    e.cy = (y0 + y1) / 2;
    e.fill1 = 1;
    return e;
}

}  // namespace

VideoDrawer::VideoDrawer() {
    box_.layers.resize(1);
    box_.layers[0].fills.resize(1);
    box_.layers[0].edges.resize(4);
}

void VideoDrawer::Draw(const CharacterPtr& character, std::uint16_t ratio, const DrawContext& dc,
                       ShapeDrawer& drawer, Canvas& canvas) {
    const auto stream = std::dynamic_pointer_cast<const VideoStreamCharacter>(character);
    if (!stream) return;
    const DecodedImage* picture = playback_.PictureAt(stream, ratio);
    if (!picture) return;
    const auto& settings = stream->GetSettings();
    // A stream that declares no size shows its pictures at their own.
    const int boxWidth = settings.width > 0 ? settings.width : picture->width;
    const int boxHeight = settings.height > 0 ? settings.height : picture->height;
    // The fill matrix maps picture pixels onto the box: a 320-pixel box over a 336-pixel picture
    // scales x by 320 pixels' worth of twips divided by 336.
    const auto w = static_cast<std::int32_t>(boxWidth * kTwipsPerPixel);
    const auto h = static_cast<std::int32_t>(boxHeight * kTwipsPerPixel);

    ShapeLayer& layer = box_.layers[0];
    FillStyle& fill = layer.fills[0];
    fill.type = FillStyle::Type::Bitmap;
    fill.pixels = picture;
    fill.repeating = false;
    fill.smoothed = settings.smoothing;
    fill.matrix = Matrix{};
    fill.matrix.a = static_cast<double>(w) / picture->width;
    fill.matrix.d = static_cast<double>(h) / picture->height;
    layer.edges[0] = Line(0, 0, w, 0);
    layer.edges[1] = Line(w, 0, w, h);
    layer.edges[2] = Line(w, h, 0, h);
    layer.edges[3] = Line(0, h, 0, 0);
    drawer.Draw(box_, dc, canvas);
    // The picture belongs to playback_ and is valid only until its next call, so the fill does not
    // keep it.
    fill.pixels = nullptr;
}

}  // namespace swf
