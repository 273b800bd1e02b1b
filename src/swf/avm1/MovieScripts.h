// Runs a movie's scripts alongside its timelines: the bridge between the timeline player and
// the script machine. It gives every placed sprite a clip object, queues frame actions and clip
// events as the timelines play, and runs the queue once a tick's display changes are done.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "swf/DisplayBounds.h"
#include "swf/TimelinePlayer.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Runtime.h"

namespace swf::avm1 {

class TextFieldObject;
struct TextFieldFonts;

class MovieScripts : public TimelineScripts, public ClipHost {
  public:
    MovieScripts(TimelinePlayer& player, std::shared_ptr<const Movie> movie,
                 std::function<void(const std::string&)> traceSink);
    ~MovieScripts() override;

    void SetTraceSink(std::function<void(const std::string&)> sink);
    Runtime& Machine() { return rt_; }
    bool QuitRequested() const { return rt_.quitRequested; }

    // TimelineScripts
    void Placed(DisplayObject& object, DisplayObject* parent) override;
    void Removing(DisplayObject& object) override;
    void KeptUnnamed(DisplayObject& object) override;
    bool HoldForUnload(DisplayObject& object) override;
    void FrameEntered(DisplayObject* owner, const Frame& frame) override;
    void ActionReached(DisplayObject* owner, const ActionBlock& block) override;
    void Run(bool tick) override;
    void Advancing(DisplayObject* clip) override;

    // ClipHost
    Value GetProperty(ClipObject& clip, ClipProperty property) override;
    void SetProperty(ClipObject& clip, ClipProperty property, const Value& v) override;
    bool GetColorTransform(ClipObject& clip, std::int32_t (&out)[8]) override;
    void SetColorTransform(ClipObject& clip, const std::int32_t (&in)[8]) override;
    ClipObject* Child(ClipObject& clip, std::string_view name) override;
    void GotoFrame(ClipObject& clip, std::uint32_t frame, bool play) override;
    std::optional<std::uint32_t> FrameOfLabel(ClipObject& clip, std::string_view label) override;
    void SetPlaying(ClipObject& clip, bool playing) override;
    std::uint32_t CurrentFrame(ClipObject& clip) override;
    std::uint32_t TotalFrames(ClipObject& clip) override;
    std::vector<Code> FrameCode(ClipObject& clip, std::uint32_t frame) override;
    ClipObject* Duplicate(ClipObject& clip, std::string_view name, int depth) override;
    void Remove(ClipObject& clip) override;
    int AddTimer(Object* object, const Value& function, double ms, Args args, bool once) override;
    void ClearTimer(int id) override;
    ClipObject* CreateChild(ClipObject& parent, std::string_view symbol, std::string_view name,
                            int depth) override;
    int NextHighestDepth(ClipObject& parent) override;
    ClipObject* InstanceAtDepth(ClipObject& parent, int depth) override;
    void SwapDepths(ClipObject& clip, int depth) override;
    DrawingShape* Drawing(ClipObject& clip) override;
    void RegisterClass(std::string_view symbol, Object* constructor) override;
    ClipObject* CreateTextField(ClipObject& parent, std::string_view name, int depth,
                                std::int32_t x, std::int32_t y, std::int32_t w,
                                std::int32_t h) override;
    bool Bounds(ClipObject& clip, ClipObject* space, double (&out)[4]) override;
    bool MapPoint(ClipObject& clip, double& x, double& y, bool toLocal) override;
    std::shared_ptr<const SoundCharacter> ExportedSound(std::string_view name) override;
    MovieSound* Mixer() override;
    bool GetMatrix(ClipObject& clip, bool toStage, Matrix& out) override;
    void SetMatrix(ClipObject& clip, const Matrix& m) override;
    void StartDrag(ClipObject& clip) override;
    std::optional<bool> HitTest(ClipObject& clip, double x, double y, bool shape) override;
    std::optional<bool> HitTest(ClipObject& clip, ClipObject& other) override;
    std::optional<std::u32string> StaticText(ClipObject& clip) override;

  private:
    struct Job {
        ClipObject* clip;
        Code code;           // actions to run, or
        const char* method;  // a handler method to call (onLoad, onEnterFrame, ...)
        bool evenIfRemoved = false;
        // The clip whose timeline's advance queued it; a tick's scripts run newest clip first,
        // the root's last.
        std::uint64_t order = 0;
        // Instead: the clip takes on its symbol's registered class, or runs its constructor.
        enum class Step : std::uint8_t { None, BindClass, Construct } step = Step::None;
        // Runs for a clip already removed but held for its unload handlers.
        bool evenIfHeld = false;
    };

    Code CodeOf(const ActionBlock& block) const;
    void QueueClipEvent(ClipObject& clip, std::uint32_t event, const char* method, bool front);
    Object* ClassOf(const DisplayObject& object) const;
    void BindClass(ClipObject& clip);
    bool HasUnloadHandler(ClipObject& clip);
    bool Held(const ClipObject& clip) const;
    void QueueUnloads(DisplayObject& object, bool events, bool detach);
    void RunJob(const Job& job);
    void RunInitActions(const Frame& frame);
    void PlaceTextField(DisplayObject& object, DisplayObject* parent);
    // A placed video becomes a Video object under the clip that holds it.
    void PlaceVideo(DisplayObject& object, DisplayObject* parent);
    void SyncTextFields();
    ClipObject* DuplicateTextField(TextFieldObject& field, std::string_view name, int depth);
    DisplayObject* Display(ClipObject& clip) { return clip.parent ? clip.display : nullptr; }
    bool Alive(ClipObject& clip) const { return !clip.parent || clip.display; }
    // Clip geometry: content bounds in the clip's own twips, its matrix to the stage, and the
    // width or height scripts read and write.
    std::optional<Box> OwnBounds(ClipObject& clip);
    Matrix ToStage(ClipObject& clip);
    Matrix& MatrixOf(ClipObject& clip);  // its own matrix, the root's included
    Value Size(ClipObject& clip, bool height);
    void SetSize(ClipObject& clip, bool height, double pixels);

    TimelinePlayer& player_;
    std::shared_ptr<const Movie> movie_;
    Runtime rt_;
    ClipObject* root_ = nullptr;
    bool rootVisible_ = true;
    // The player's settings every clip reads alike: quality (0 low, 1 medium, 2 high,
    // 3 best), the focus rectangle and the sound buffer in seconds.
    int quality_ = 2;
    std::int32_t soundBufTime_ = 5;
    // Sets the name or a player setting; false for the other properties.
    bool SetPlayerSetting(ClipObject& clip, ClipProperty property, const Value& v);
    double SettingNumber(const Value& v);
    const char* QualityName() const;
    std::deque<Job> queue_;
    std::deque<Job> early_;       // initialize events of clips just placed, then
    std::deque<Job> constructs_;  // their construct events, before any other script
    // onLoad of timeline clips placed without clip events: after the other scripts of the tick.
    std::deque<Job> lateLoads_;
    // While attachMovie places a clip: its load events, held back until its first frame's
    // actions are queued.
    std::optional<std::deque<Job>> attachLoads_;
    std::uint64_t advancing_ = 0;
    std::vector<std::uint16_t> initialised_;  // sprites whose DoInitAction ran
    std::uint64_t instances_ = 0;             // unnamed instances, for their default names
    std::uint64_t serials_ = 0;
    std::map<std::string, Object*> classes_;  // registered classes by lower-case symbol name

    struct Timer {
        int id;
        Object* object;  // null: `function` is called as it is
        Value function;  // a function, or the method's name
        double interval, due;
        Args args;
        bool once;
    };
    // Fires the timers due by `until`, each followed by the scripts it queued.
    void RunTimers(double until);
    void Fire(int id);
    void RunQueue();
    double FrameMs() const { return 1000.0 / std::max(movie_->header.frameRate, 0.01); }
    std::vector<Timer> timers_;
    int nextTimer_ = 1;
    CharacterPtr emptyClip_;
    std::shared_ptr<const TextFieldFonts> textFonts_;
    std::vector<TextFieldObject*> textFields_;  // those bound to a variable
    // Clips (by serial) whose static text a copy made of them took over, as the reference's
    // text snapshots see it: the copy's snapshot has the text, the original's none.
    std::set<std::uint64_t> staticTextGiven_;
};

}  // namespace swf::avm1
