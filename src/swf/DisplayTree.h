// What is on the stage at one moment: the root timeline's display list, each placed sprite
// holding a display list of its own. The timeline player builds it; the renderer only reads it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/Character.h"
#include "swf/Geometry.h"

namespace swf {

struct Filter;  // kept as read; the renderer decodes it
class DrawingShape;
class EditTextCharacter;
struct ClipEventAction;
namespace avm1 {
class ClipObject;
}

// A scroll rectangle, in pixels of the object's own space: the part of its content shown, moved
// to the object's origin.
struct ScrollRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct DisplayObject {
    std::int32_t depth = 0;  // the file's depth; scripts place far beyond 16 bits
    CharacterPtr character;
    Matrix matrix;
    ColorTransform colorTransform;
    std::uint16_t ratio = 0;      // morph position 0..65535
    std::uint16_t clipDepth = 0;  // nonzero: a mask over depths up to and including this one
    std::string name;
    std::uint8_t blendMode = 0;
    bool visible = true;  // PlaceObject3 can hide an object without removing it
    bool cacheAsBitmap = false;
    std::optional<Rgba> opaqueBackground;  // a cached clip's background colour
    std::vector<std::shared_ptr<const Filter>> filters;
    // Children of a placed sprite, by depth, and its own playhead.
    std::map<std::int32_t, DisplayObject> children;
    std::uint32_t currentFrame = 0;
    bool playing = true;  // false once a frame's stop() action has halted the playhead
    // Frame of the parent's timeline whose tag placed this character; a timeline looping back
    // to its first frame keeps the instances that frame placed.
    std::uint32_t placedFrame = 0;
    // Made by a script (attachMovie, duplicateMovieClip, createEmptyMovieClip), not a timeline
    // instance that swapDepths took out of its timeline's hands.
    bool madeByScript = false;
    // The object scripts see for this sprite, when the movie has scripts.
    avm1::ClipObject* script = nullptr;
    // A script set its position, scale, rotation or colour: the timeline no longer moves it.
    bool scriptTransformed = false;
    // Removed, but kept at a negative depth until its unload handlers have run.
    bool unloading = false;
    std::uint8_t nesting = 0;  // sprites between it and the root
    // Clip event actions the placing tag gave.
    std::shared_ptr<const std::vector<ClipEventAction>> clipActions;
    // What scripts drew into this sprite, under its children; null until they draw.
    std::shared_ptr<DrawingShape> drawing;
    // A text field as scripts last set it, drawn in place of the character's own text; null
    // until a script changes it.
    std::shared_ptr<const EditTextCharacter> scriptText;
    // Set by scripts: the part of the content shown.
    std::optional<ScrollRect> scrollRect;
    // It holds keyboard focus and shows the player's focus rectangle, drawn over the stage.
    bool focusRectangle = false;
    // A text field with keyboard focus: the characters selected, [begin, end); when none are,
    // an editable field shows its caret at begin.
    struct TextSelection {
        std::size_t begin = 0, end = 0;
    };
    std::optional<TextSelection> textSelection;
};

// The matrix from the object's content to its parent's space: its own matrix, after its scroll
// rectangle's offset.
inline Matrix ContentMatrix(const DisplayObject& obj) {
    if (!obj.scrollRect) return obj.matrix;
    Matrix scroll;
    scroll.tx = -obj.scrollRect->x * kTwipsPerPixel;
    scroll.ty = -obj.scrollRect->y * kTwipsPerPixel;
    return obj.matrix * scroll;
}

using DisplayList = std::map<std::int32_t, DisplayObject>;

}  // namespace swf
