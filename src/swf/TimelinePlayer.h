// Plays a movie's timelines into a display tree, with the reference player's semantics: every
// placed sprite has its own playhead that starts at its first frame when placed, advances one
// frame per tick and loops, independently of its parent; the root advances one frame per tick
// and loops when Loop is set. A movie with actions runs them through the script engine, which
// may stop, start and move any playhead; the host's seeks still move the root where it asks.
//
// Seeking from frame k to k + 1 is one tick (when frame k was itself reached by playing from
// the first frame); any other jump replays the root from its first frame, so frame k looks the
// same however it was reached. Replay applies only display-list commands, with no drawing, so
// it is cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "swf/DisplayTree.h"
#include "swf/Movie.h"

namespace swf {

// Told of each step of playback, so that what goes with the pictures (sound) follows the same
// replays and seeks.
class PlaybackObserver {
  public:
    virtual ~PlaybackObserver() = default;
    // Playback restarts from the first frame; tick 0 begins.
    virtual void OnReset() = 0;
    // One frame of time passes; the frames it enters follow.
    virtual void OnTick() = 0;
    // A frame of `timeline` (the root's or a sprite's) is entered.
    virtual void OnFrameEntered(const Timeline& timeline, const Frame& frame) = 0;
};

// Told what the timelines do, so that scripts follow them: the script engine implements it.
class TimelineScripts {
  public:
    virtual ~TimelineScripts() = default;
    // A new instance is on a display list (its first frame already entered).
    virtual void Placed(DisplayObject& object, DisplayObject* parent) = 0;
    // An instance (and with it its children) is about to leave the display list.
    virtual void Removing(DisplayObject& object) = 0;
    // Going back, an unnamed tag's instance was kept in place of a new one: the tag still uses
    // up the default name it would have given.
    virtual void KeptUnnamed(DisplayObject& object) = 0;
    // An instance is to be removed: true when it has unload handlers, which the scripts have
    // queued; it then stays on the list until DropUnloaded.
    virtual bool HoldForUnload(DisplayObject& object) = 0;
    // A frame of `owner`'s timeline (null: the root's) is entered; its tags follow.
    virtual void FrameEntered(DisplayObject* owner, const Frame& frame) = 0;
    // One of that frame's action blocks is reached, after the display commands before it.
    virtual void ActionReached(DisplayObject* owner, const ActionBlock& block) = 0;
    // A tick reaches this timeline (null: the root's), playing or not: its enterFrame comes
    // now, and what follows until the next call comes from it.
    virtual void Advancing(DisplayObject* clip) = 0;
    // The display changes of a tick are done: scripts run now. `tick` is false for the first
    // frame after loading.
    virtual void Run(bool tick) = 0;
};

class TimelinePlayer {
  public:
    // Sprites nested deeper than this show nothing inside.
    static constexpr int kMaxNesting = 32;
    // Display objects alive at once; placements beyond it are dropped, so that sprites placing
    // sprites cannot grow the tree exponentially.
    static constexpr std::size_t kMaxObjects = 200'000;

    explicit TimelinePlayer(std::shared_ptr<const Movie> movie);

    const Movie& GetMovie() const { return *movie_; }
    const DisplayList& Stage() const { return stage_; }
    // Root frame shown, 0 to FrameCount() - 1.
    std::uint32_t CurrentFrame() const { return frame_; }
    // Frames of the root timeline as the file holds them (ShowFrame tags).
    std::uint32_t FrameCount() const;
    // Ticks since the state was last rebuilt from the first frame.
    std::uint64_t TicksSinceReset() const { return ticks_; }

    bool loop = true;

    // One frame of time: every sprite playhead advances, and the root moves on unless it is on
    // its last frame with Loop off.
    void Tick();
    // Shows root frame `frame` (clamped to the last frame).
    void GotoFrame(std::uint32_t frame);
    // Back to the state right after loading: the first frame.
    void Reset();

    std::size_t ObjectCount() const { return objects_; }

    // Attaches an observer (or detaches with null) and replays up to the current frame so that
    // it starts in step. The observer must outlive its attachment.
    void SetObserver(PlaybackObserver* observer);
    PlaybackObserver* Observer() const { return observer_; }

    // Where trace() output of the movie's scripts goes (nowhere by default). Takes effect from
    // the next reset, and now.
    void SetTraceSink(std::function<void(const std::string&)> sink);
    // A script asked the player to quit (fscommand "quit") since the last reset.
    bool ScriptsQuit() const;

    // --- for the script engine
    // Moves a timeline (`clip` null: the root's) to `frame`, as a script's goto does: only
    // that frame's actions run.
    void GotoClipFrame(DisplayObject* clip, std::uint32_t frame);
    bool RootPlaying() const { return rootPlaying_; }
    void SetRootPlaying(bool playing) { rootPlaying_ = playing; }
    const Timeline& TimelineOf(const DisplayObject* clip) const;
    std::uint32_t RootFrame() const { return frame_; }
    // Places a sprite by script (attachMovie, duplicateMovieClip, createEmptyMovieClip), named
    // and given its clip events before the scripts hear of it.
    DisplayObject* PlaceByScript(
        DisplayObject* parent, std::int32_t depth, CharacterPtr character, std::string name,
        std::shared_ptr<const std::vector<ClipEventAction>> clipActions = nullptr);
    void RemoveByScript(DisplayObject* parent, std::int32_t depth);
    // Removes for good the instances held until their unload handlers ran.
    void DropUnloaded();
    DisplayList& ListOf(DisplayObject* clip) { return clip ? clip->children : stage_; }
    // What scripts drew into the root, under its display list; null until they draw.
    std::shared_ptr<DrawingShape> stageDrawing;
    // The root's own position, scale, rotation and colour as scripts set them.
    Matrix rootMatrix;
    ColorTransform rootColorTransform;

  private:
    void EnterFrame(const Timeline& timeline, std::uint32_t frame, DisplayList& list, int nesting,
                    DisplayObject* owner, bool withActions = true);
    void PlayTags(const Timeline& timeline, std::uint32_t frame, DisplayList& list,
                  DisplayList* reusable, int nesting, DisplayObject* owner, bool withActions);
    void RebuildFirstFrame(const Timeline& timeline, DisplayList& list, int nesting,
                           DisplayObject* owner, bool withActions);
    void LoopToStart(const Timeline& timeline, DisplayList& list, int nesting,
                     DisplayObject* owner);
    void Apply(const DisplayCommand& cmd, std::uint32_t frame, DisplayList& list,
               DisplayList* reusable, int nesting, DisplayObject* owner);
    void InitInstance(DisplayObject& object, int nesting);
    void KeepScriptPlaced(DisplayList& previous, DisplayList& list);
    void DropReplaced(DisplayList& previous, DisplayList& list);
    void HostStep();
    void Removing(DisplayObject& object);
    void AdvanceChildren(DisplayList& list, int nesting);
    void AdvanceSprite(DisplayObject& sprite, int nesting);
    void Erase(DisplayList& list, DisplayList::iterator it);
    // Moves an instance waiting for its unload handlers to the negative depth mirroring its own.
    void Hold(DisplayList& list, DisplayList::node_type node);
    std::size_t CountTree(const DisplayList& list) const;
    void DropUnloaded(DisplayList& list);

    std::shared_ptr<const Movie> movie_;
    DisplayList stage_;
    std::uint32_t frame_ = 0;
    std::uint32_t rootReached_ = 0;  // the furthest root frame entered since the reset
    std::uint64_t ticks_ = 0;
    std::size_t objects_ = 0;
    std::size_t unloading_ = 0;  // instances held for their unload handlers
    PlaybackObserver* observer_ = nullptr;
    bool rootPlaying_ = true;
    // The state was reached from the first frame by steps of one root frame each.
    bool sequential_ = true;
    std::unique_ptr<TimelineScripts> scripts_;
    std::function<void(const std::string&)> traceSink_;
};

}  // namespace swf
