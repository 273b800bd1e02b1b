// The timeline side of the drawing API: where what scripts draw into a clip (or the stage) lives.
#include <memory>

#include "swf/DrawingShape.h"
#include "swf/avm1/MovieScripts.h"

namespace swf::avm1 {

DrawingShape* MovieScripts::Drawing(ClipObject& clip) {
    if (!Alive(clip)) return nullptr;
    std::shared_ptr<DrawingShape>& drawing =
        clip.parent ? clip.display->drawing : player_.stageDrawing;
    if (!drawing) drawing = std::make_shared<DrawingShape>();
    return drawing.get();
}

}  // namespace swf::avm1
