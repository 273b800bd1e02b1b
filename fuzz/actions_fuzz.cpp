// Runs arbitrary bytes as action records: the first byte picks the movie's version (its
// conversion rules differ), the rest is the DoAction body of two frames of the root and of a
// sprite's frame, played for a few frames with a seek back.
#include <cstddef>
#include <cstdint>

#include "support/SwfBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using namespace tesmarin::test;
    const auto version = static_cast<std::uint8_t>(4 + data[0] % 7);
    const Bytes actions(data + 1, data + size);
    SwfBuilder b(version, {0, 2000, 0, 2000}, 12, 2);
    TagList sprite;
    sprite.DoAction(actions);
    sprite.ShowFrame();
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 2, sprite);
    b.PlaceObject2(Placement::New(1, 1).WithName("clip"));
    b.DoAction(actions);
    b.ShowFrame();
    b.DoAction(actions);
    b.ShowFrame();
    b.End();
    swf::TimelinePlayer player(swf::LoadMovie(b.Build()));
    for (int i = 0; i < 4; ++i) player.Tick();
    player.GotoFrame(0);
    return 0;
}
