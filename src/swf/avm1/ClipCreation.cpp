// The timeline side of clips that scripts make and draw into: createEmptyMovieClip and the
// drawing API, and the depths they go to.
#include <memory>

#include "swf/DrawingShape.h"
#include "swf/avm1/MovieScripts.h"

namespace swf::avm1 {

namespace {

// Script depths -16384..1048575 map onto the display list's depths from 0 up, as in the file.
constexpr int kDepthOffset = 16384;
constexpr int kMaxScriptDepth = 0xFFFF - kDepthOffset;

CharacterPtr EmptySprite() {
    static const CharacterPtr sprite =
        std::make_shared<SpriteCharacter>(0, Timeline{std::vector<Frame>(1), nullptr});
    return sprite;
}

}  // namespace

DrawingShape* MovieScripts::Drawing(ClipObject& clip) {
    if (!Alive(clip)) return nullptr;
    std::shared_ptr<DrawingShape>& drawing =
        clip.parent ? clip.display->drawing : player_.stageDrawing;
    if (!drawing) drawing = std::make_shared<DrawingShape>();
    return drawing.get();
}

ClipObject* MovieScripts::CreateEmptyClip(ClipObject& parent, std::string_view name, int depth) {
    if (!Alive(parent) || depth < -kDepthOffset || depth > kMaxScriptDepth) return nullptr;
    DisplayObject* made = player_.PlaceByScript(
        Display(parent), static_cast<std::uint16_t>(depth + kDepthOffset), EmptySprite());
    if (!made || !made->script) return nullptr;
    made->name = made->script->name = std::string(name);
    return made->script;
}

int MovieScripts::NextHighestDepth(ClipObject& clip) {
    if (!Alive(clip)) return 0;
    const DisplayList& list = player_.ListOf(Display(clip));
    if (list.empty() || list.rbegin()->first < kDepthOffset) return 0;
    return list.rbegin()->first - kDepthOffset + 1;
}

}  // namespace swf::avm1
