#include "swf/avm1/ScriptMask.h"

#include "swf/avm1/Clip.h"

namespace swf::avm1 {

std::optional<ScriptMask> ScriptMaskOf(const DisplayObject& masked) {
    const ClipObject* mask = masked.script ? masked.script->maskedBy : nullptr;
    if (!mask || !mask->display) return std::nullopt;
    Matrix toStage;
    // The root's own matrix is the renderer's to apply.
    for (const ClipObject* p = mask->parent; p && p->parent; p = p->parent) {
        if (!p->display) return std::nullopt;  // its parent has left the stage
        toStage = ContentMatrix(*p->display) * toStage;
    }
    return ScriptMask{mask->display, toStage};
}

bool ServesAsScriptMask(const DisplayObject& object) {
    return object.script && object.script->masking && !object.script->masking->Removed();
}

}  // namespace swf::avm1
