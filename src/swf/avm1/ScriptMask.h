// Masks that scripts set with setMask, as the renderer needs them: unlike a timeline mask, the
// mask may sit anywhere on the stage, so it comes with its parent's place on the stage.
#pragma once

#include <optional>

#include "swf/DisplayTree.h"

namespace swf::avm1 {

struct ScriptMask {
    const DisplayObject* object;
    Matrix parentToStage;  // the mask's parent's twips to the stage's, without the root's own
};

// The mask a script gave `masked`, while both are on the stage.
std::optional<ScriptMask> ScriptMaskOf(const DisplayObject& masked);

// Whether `object` masks another clip: it is then drawn only as that clip's mask.
bool ServesAsScriptMask(const DisplayObject& object);

}  // namespace swf::avm1
