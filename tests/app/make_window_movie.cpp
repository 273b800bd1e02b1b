// Writes the movie the end-to-end window test plays and converts: 400 x 144 pixels, 12 frames at
// 12 frames per second, a grey stage with a red square moving right, a green bar that grows and a
// clip of its own that blinks blue and yellow on every frame.
//
//   make_window_movie OUTPUT.swf
#include <cstdio>
#include <fstream>

#include "support/SwfBuilder.h"

using namespace tesmarin::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_window_movie OUTPUT.swf\n");
        return 2;
    }
    constexpr int kFrames = 12;
    SwfBuilder b(8, {0, 400 * 20, 0, 144 * 20}, 12, kFrames);
    b.SetBackgroundColor({128, 128, 128});
    b.DefineShape(ShapeDef::Rectangle(1, {0, 600, 0, 600}, FillStyle::Solid({255, 0, 0})));
    b.DefineShape(ShapeDef::Rectangle(2, {0, 200, 0, 400}, FillStyle::Solid({0, 160, 0})));
    b.DefineShape(ShapeDef::Rectangle(3, {0, 400, 0, 400}, FillStyle::Solid({0, 0, 255})));
    b.DefineShape(ShapeDef::Rectangle(4, {0, 400, 0, 400}, FillStyle::Solid({255, 255, 0})));
    TagList blink;
    blink.PlaceObject2(Placement::New(1, 3));
    blink.ShowFrame();
    blink.RemoveObject2(1);
    blink.PlaceObject2(Placement::New(1, 4));
    blink.ShowFrame();
    blink.End();
    b.DefineSprite(5, 2, blink);
    for (int k = 0; k < kFrames; ++k) {
        if (k == 0) {
            b.PlaceObject2(Placement::New(1, 1).At(200, 400));
            b.PlaceObject2(Placement::New(2, 2).At(200, 1800));
            b.PlaceObject2(Placement::New(3, 5).At(6000, 1000));
        } else {
            b.PlaceObject2(Placement::Modify(1).At(200 + k * 600, 400));
            Transform grow;
            grow.a = 1 + k;
            grow.tx = 200;
            grow.ty = 1800;
            b.PlaceObject2(Placement::Modify(2).WithMatrix(grow));
        }
        b.ShowFrame();
    }
    b.End();
    const Bytes bytes = b.Build(SwfCompression::Zlib);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
