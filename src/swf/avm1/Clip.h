// MovieClip objects as scripts see them, and the timeline side they act on. A clip object lives
// as long as scripts refer to it; the display object it stands for may be removed before, after
// which its properties read as undefined and its methods do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swf/Geometry.h"
#include "swf/avm1/Object.h"

namespace swf {
class MovieSound;
class SoundCharacter;
}  // namespace swf

namespace swf {
struct DisplayObject;
struct Filter;
class DrawingShape;
}  // namespace swf

namespace swf::avm1 {

class ClipHost;

class ClipObject : public Object {
  public:
    ClipObject(Object* prototype, bool caseless, ClipHost* host)
        : Object(prototype, caseless), host_(host) {
        className = "MovieClip";
    }
    ObjectKind Kind() const override { return ObjectKind::Clip; }
    bool GetSpecial(Runtime& rt, std::string_view name, Value& out) override;
    bool SetSpecial(Runtime& rt, std::string_view name, const Value& v) override;

    // "_level0.a.b" (dots) or "/a/b" (slashes).
    std::string TargetPath(bool dots) const;
    bool Removed() const { return parent && !display; }

    DisplayObject* display = nullptr;  // null once removed
    ClipObject* parent = nullptr;      // null for the root
    std::string name;
    // The name the clip was made with: a reference to it, once it is removed, follows the
    // path it had then (a later rename does not move the reference).
    std::string madeAs;
    std::uint64_t serial = 0;  // order of creation; later clips get their enterFrame first
    bool button = false;       // typeof answers "object" for a button
    // A placed video: an object of the Video class, with a clip's name, place and properties
    // but no timeline or clip events of its own.
    bool video = false;
    // Scale and rotation as a script last set them, read back as they were set (signs and
    // all) while the clip's matrix still turns and scales as they made it (a move keeps them).
    struct SetByScript {
        Matrix matrix;
        double xscale, yscale, rotation;
        bool Made(const Matrix& m) const {
            return matrix.a == m.a && matrix.b == m.b && matrix.c == m.c && matrix.d == m.d;
        }
    };
    std::optional<SetByScript> setByScript;
    // Filters as a script last set them: copies of its filter objects, read back as they were
    // set while the clip still shows the list made from them.
    struct FiltersByScript {
        std::vector<std::shared_ptr<const Filter>> made;
        std::vector<Object*> objects;
    };
    std::optional<FiltersByScript> filtersByScript;
    // setMask: the clip masking this one, and the clip this one masks. Each clip masks at most
    // one other, and the two always name each other.
    ClipObject* maskedBy = nullptr;
    ClipObject* masking = nullptr;
    // Whether the player draws its focus rectangle when the clip has focus (_focusrect);
    // unset: as the root's says. See FocusHighlight.h.
    std::optional<bool> focusRect;

  private:
    ClipHost* host_;
};

// Scripts count depths from -16384 (the file's depth 0) up to kHighestDepth; the display list
// keeps the file's.
constexpr int kDepthOffset = 16384;
constexpr int kHighestDepth = 2130690044;
inline bool ValidScriptDepth(std::int64_t depth) {
    return depth >= -kDepthOffset && depth <= kHighestDepth;
}

// Clip properties by their GetProperty/SetProperty index.
enum class ClipProperty : int {
    X,
    Y,
    XScale,
    YScale,
    CurrentFrame,
    TotalFrames,
    Alpha,
    Visible,
    Width,
    Height,
    Rotation,
    Target,
    FramesLoaded,
    Name,
    DropTarget,
    Url,
    HighQuality,
    FocusRect,
    SoundBufTime,
    Quality,
    XMouse,
    YMouse,
    Count
};
// The index of "_x", "_alpha", ... (any case); -1 for other names.
int ClipPropertyIndex(std::string_view name);

// What the timeline does for scripts.
class ClipHost {
  public:
    virtual ~ClipHost() = default;
    virtual Value GetProperty(ClipObject& clip, ClipProperty property) = 0;
    virtual void SetProperty(ClipObject& clip, ClipProperty property, const Value& v) = 0;
    // A child clip with this instance name.
    virtual ClipObject* Child(ClipObject& clip, std::string_view name) = 0;
    // Frame by 0-based number; `play` chooses gotoAndPlay over gotoAndStop.
    virtual void GotoFrame(ClipObject& clip, std::uint32_t frame, bool play) = 0;
    // The 0-based frame a label names (labels match case-insensitively).
    virtual std::optional<std::uint32_t> FrameOfLabel(ClipObject& clip, std::string_view label) = 0;
    virtual void SetPlaying(ClipObject& clip, bool playing) = 0;
    virtual std::uint32_t CurrentFrame(ClipObject& clip) = 0;  // 0-based
    virtual std::uint32_t TotalFrames(ClipObject& clip) = 0;
    // The actions of one frame of the clip's timeline (the Call action runs them at once).
    virtual std::vector<Code> FrameCode(ClipObject& clip, std::uint32_t frame) = 0;
    virtual ClipObject* Duplicate(ClipObject& clip, std::string_view name, int depth) = 0;
    virtual void Remove(ClipObject& clip) = 0;
    // setInterval/setTimeout on the movie's clock: calls `function` (or the method `name` of
    // `object`) every `ms`; the timer's id, from 1.
    virtual int AddTimer(Object* object, const Value& function, double ms, Args args,
                         bool once) = 0;
    virtual void ClearTimer(int id) = 0;
    // A new child of `parent` at a script depth: the exported symbol `symbol`, or an empty
    // clip when `symbol` is empty. Null when there is no such symbol.
    virtual ClipObject* CreateChild(ClipObject& parent, std::string_view symbol,
                                    std::string_view name, int depth) = 0;
    // Depths as scripts count them (the file's depth minus 16384).
    virtual int NextHighestDepth(ClipObject& parent) = 0;
    virtual ClipObject* InstanceAtDepth(ClipObject& parent, int depth) = 0;
    // Swaps with the clip at `depth` of the same parent, or moves there when it is free.
    virtual void SwapDepths(ClipObject& clip, int depth) = 0;
    // A new empty text field child of `parent` at a script depth, placed at (x, y) and sized
    // w by h, all in twips. Null when it cannot be placed.
    virtual ClipObject* CreateTextField(ClipObject&, std::string_view, int, std::int32_t,
                                        std::int32_t, std::int32_t, std::int32_t) {
        return nullptr;
    }
    // Object.registerClass: clips of the exported symbol `symbol` are made as instances of
    // `constructor` from now on (null: as plain clips again).
    virtual void RegisterClass(std::string_view, Object*) {}
    // What scripts draw into the clip, made on first use; null for a removed clip.
    virtual DrawingShape* Drawing(ClipObject&) { return nullptr; }
    // The clip's colour transform: red, green, blue, alpha multipliers in 1/256 units, then
    // the four offsets. False when the clip has none to give.
    virtual bool GetColorTransform(ClipObject&, std::int32_t (&)[8]) { return false; }
    virtual void SetColorTransform(ClipObject&, const std::int32_t (&)[8]) {}
    // What the clip covers, in pixels of `space`'s coordinates (null: the stage's): xMin, xMax,
    // yMin, yMax. False for a removed clip; an empty clip gives the reference's far corner.
    virtual bool Bounds(ClipObject&, ClipObject*, double (&)[4]) { return false; }
    // A point in pixels from the clip's coordinates to the stage's, or back with `toLocal`.
    // False for a removed clip, or one squashed flat when going back.
    virtual bool MapPoint(ClipObject&, double&, double&, bool) { return false; }
    // The sound the movie exports under `name` (in any case), or null.
    virtual std::shared_ptr<const SoundCharacter> ExportedSound(std::string_view) {
        return nullptr;
    }
    // The mixer that hears this playback, or null when nothing plays sound (tracing).
    virtual MovieSound* Mixer() { return nullptr; }
    // The clip's matrix in twips, or with `toStage` the one that takes it to the stage. False
    // for a removed clip.
    virtual bool GetMatrix(ClipObject&, bool, Matrix&) { return false; }
    virtual void SetMatrix(ClipObject&, const Matrix&) {}
    // The pointer drags the clip: its timeline no longer moves it. No pointer ever moves here,
    // so nothing else changes.
    virtual void StartDrag(ClipObject&) {}
    // Whether the point (x, y), in pixels of the root's coordinates, is inside the clip's
    // bounds or, with `shape`, on what it draws. Nothing for a removed clip.
    virtual std::optional<bool> HitTest(ClipObject&, double, double, bool) { return std::nullopt; }
    // Whether the two clips' bounds on the stage overlap. Nothing when either is removed.
    virtual std::optional<bool> HitTest(ClipObject&, ClipObject&) { return std::nullopt; }
    // The characters of the static text placed directly in the clip, in depth order; nothing
    // when it holds none.
    virtual std::optional<std::u32string> StaticText(ClipObject&) { return std::nullopt; }
};

}  // namespace swf::avm1
