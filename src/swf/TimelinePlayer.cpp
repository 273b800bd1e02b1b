#include "swf/TimelinePlayer.h"

#include <limits>

#include "swf/avm1/MovieScripts.h"

namespace swf {

namespace {

const SpriteCharacter* AsSprite(const CharacterPtr& character) {
    return character && character->Kind() == CharacterKind::Sprite
               ? static_cast<const SpriteCharacter*>(character.get())
               : nullptr;
}

void ApplyProperties(const DisplayCommand& cmd, DisplayObject& object) {
    if (!object.scriptTransformed) {
        if (cmd.matrix) object.matrix = *cmd.matrix;
        if (cmd.colorTransform) object.colorTransform = *cmd.colorTransform;
    }
    if (cmd.ratio) object.ratio = *cmd.ratio;
    if (cmd.name) object.name = *cmd.name;
    if (cmd.clipDepth) object.clipDepth = *cmd.clipDepth;
    if (cmd.blendMode) object.blendMode = *cmd.blendMode;
    if (cmd.filters) object.filters = *cmd.filters;
    if (cmd.visible) object.visible = *cmd.visible;
    if (cmd.cacheAsBitmap) object.cacheAsBitmap = *cmd.cacheAsBitmap;
    if (cmd.opaqueBackground) object.opaqueBackground = *cmd.opaqueBackground;
}

// A move that names a new character swaps what is drawn only between drawn characters of one
// kind; sprites and fields stay what they are, their scripts untouched (a button is the
// exception: see IsButton).
bool Replaceable(const Character& placed, const Character& replacement) {
    if (&placed == &replacement || placed.Kind() != replacement.Kind()) return false;
    switch (placed.Kind()) {
        case CharacterKind::Shape:
        case CharacterKind::MorphShape:
        case CharacterKind::StaticText:
        case CharacterKind::Bitmap:
        case CharacterKind::Video:
            return true;
        default:
            return false;
    }
}

// A button, unlike a sprite, takes on the button a move names, staying the same object.
bool IsButton(const Character& character) {
    return character.Kind() == CharacterKind::Sprite &&
           static_cast<const SpriteCharacter&>(character).IsButton();
}

// Going back, the instance already at a depth stands for the one the tag places when it has
// the tag's ratio and is of its character; a sprite stands for any sprite, staying the clip it
// was.
bool SameInstance(const DisplayObject& old, const Character& placed, std::uint16_t ratio) {
    if (old.placedFrame == UINT32_MAX || old.ratio != ratio || !old.character) return false;
    if (old.character.get() == &placed) return true;
    return old.character->Kind() == CharacterKind::Sprite &&
           placed.Kind() == CharacterKind::Sprite && !IsButton(*old.character) && !IsButton(placed);
}

}  // namespace

TimelinePlayer::TimelinePlayer(std::shared_ptr<const Movie> movie) : movie_(std::move(movie)) {
    Reset();
}

std::uint32_t TimelinePlayer::FrameCount() const {
    return static_cast<std::uint32_t>(movie_->root.frames.size());
}

void TimelinePlayer::SetObserver(PlaybackObserver* observer) {
    observer_ = observer;
    const std::uint32_t frame = frame_;
    Reset();
    while (frame_ < frame) HostStep();
}

void TimelinePlayer::SetTraceSink(std::function<void(const std::string&)> sink) {
    traceSink_ = std::move(sink);
    if (scripts_) static_cast<avm1::MovieScripts&>(*scripts_).SetTraceSink(traceSink_);
}

bool TimelinePlayer::ScriptsQuit() const {
    return scripts_ && static_cast<const avm1::MovieScripts&>(*scripts_).QuitRequested();
}

void TimelinePlayer::Reset() {
    if (observer_) observer_->OnReset();
    // The display list goes first: its objects point into the script heap.
    stage_.clear();
    stageDrawing.reset();
    rootMatrix = Matrix{};
    rootColorTransform = ColorTransform{};
    scripts_.reset();
    if (movie_->hasScripts)
        scripts_ = std::make_unique<avm1::MovieScripts>(*this, movie_, traceSink_);
    objects_ = 0;
    frame_ = 0;
    rootReached_ = 0;
    ticks_ = 0;
    rootPlaying_ = true;
    sequential_ = true;
    EnterFrame(movie_->root, 0, stage_, 0, nullptr);
    if (scripts_) scripts_->Run(false);
}

void TimelinePlayer::Tick() {
    ++ticks_;
    if (observer_) observer_->OnTick();
    AdvanceChildren(stage_, 0);
    const std::uint32_t before = frame_;
    if (scripts_) scripts_->Advancing(nullptr);
    if (rootPlaying_) {
        const std::uint32_t next = frame_ + 1;
        if (next < FrameCount()) {
            frame_ = next;
            EnterFrame(movie_->root, frame_, stage_, 0, nullptr);
        } else if (loop) {
            frame_ = 0;
            LoopToStart(movie_->root, stage_, 0, nullptr);
        }
    }
    if (scripts_) scripts_->Run(true);
    if (frame_ != before + 1) sequential_ = false;
}

void TimelinePlayer::HostStep() {
    const std::uint32_t target = frame_ + 1;
    const bool sequential = sequential_;
    const bool playing = rootPlaying_;
    rootPlaying_ = true;
    Tick();
    rootPlaying_ = rootPlaying_ && playing;
    if (frame_ != target) {
        GotoClipFrame(nullptr, target);
        if (scripts_) scripts_->Run(true);
    }
    sequential_ = sequential;
}

void TimelinePlayer::GotoFrame(std::uint32_t frame) {
    frame = std::min(frame, FrameCount() - 1);
    // Only a state reached by playing straight from the first frame may be stepped on; after a
    // loop or a pause on the last frame the sprites' playheads differ from a fresh replay's.
    const bool fresh = sequential_ && ticks_ == frame_;
    if (fresh && frame == frame_) return;
    if (fresh && frame == frame_ + 1) {
        HostStep();
        return;
    }
    Reset();
    while (frame_ < frame) HostStep();
}

void TimelinePlayer::EnterFrame(const Timeline& timeline, std::uint32_t frame, DisplayList& list,
                                int nesting, DisplayObject* owner, bool withActions) {
    PlayTags(timeline, frame, list, nullptr, nesting, owner, withActions);
    if (observer_) observer_->OnFrameEntered(timeline, timeline.frames[frame]);
}

// A frame's display commands and actions in file order: an action block is queued once the
// commands before it have taken effect, so its clip events fall in the same order.
void TimelinePlayer::PlayTags(const Timeline& timeline, std::uint32_t frame, DisplayList& list,
                              DisplayList* reusable, int nesting, DisplayObject* owner,
                              bool withActions) {
    const Frame& tags = timeline.frames[frame];
    if (&timeline == &movie_->root) rootReached_ = std::max(rootReached_, frame);
    const bool scripted = scripts_ && withActions;
    // Sprites defined in a frame a goto passes over are initialised all the same.
    if (scripts_) scripts_->FrameEntered(owner, tags);
    std::size_t action = 0;
    for (std::size_t i = 0; i < tags.commands.size(); ++i) {
        for (; scripted && action < tags.actions.size() && tags.actions[action].afterCommands <= i;
             ++action)
            scripts_->ActionReached(owner, tags.actions[action]);
        Apply(tags.commands[i], frame, list, reusable, nesting, owner);
    }
    for (; scripted && action < tags.actions.size(); ++action)
        scripts_->ActionReached(owner, tags.actions[action]);
}

// The first frame is built afresh; instances that frame placed and that are still on the list
// carry over with their own playheads, as they do in the reference player.
void TimelinePlayer::RebuildFirstFrame(const Timeline& timeline, DisplayList& list, int nesting,
                                       DisplayObject* owner, bool withActions) {
    DisplayList previous;
    previous.swap(list);
    KeepScriptPlaced(previous, list);
    PlayTags(timeline, 0, list, &previous, nesting, owner, withActions);
    DropReplaced(previous, list);
}

void TimelinePlayer::LoopToStart(const Timeline& timeline, DisplayList& list, int nesting,
                                 DisplayObject* owner) {
    // A timeline of one frame never leaves it: its actions do not run again.
    RebuildFirstFrame(timeline, list, nesting, owner, timeline.frames.size() > 1);
    if (observer_) observer_->OnFrameEntered(timeline, timeline.frames[0]);
}

void TimelinePlayer::Apply(const DisplayCommand& cmd, std::uint32_t frame, DisplayList& list,
                           DisplayList* reusable, int nesting, DisplayObject* owner) {
    auto it = list.find(cmd.depth);
    if (cmd.type == DisplayCommand::Type::Remove) {
        // Rebuilding a list, the tags go past what scripts hold.
        if (it != list.end() && !(reusable && it->second.placedFrame == UINT32_MAX))
            Erase(list, it);
        return;
    }
    CharacterPtr character = cmd.character;
    if (cmd.laterCharacter) {
        // Defined after the tag in the file: what the dictionary holds when the tag runs.
        const auto found = movie_->dictionary.find(*cmd.laterCharacter);
        const auto defined = movie_->definitionFrames.find(*cmd.laterCharacter);
        // Not there yet: the reference player places nothing.
        if (found == movie_->dictionary.end() || defined == movie_->definitionFrames.end() ||
            defined->second > rootReached_)
            return;
        character = found->second;
    }
    if (cmd.move && it != list.end()) {
        DisplayObject& object = it->second;
        // An instance scripts placed, or moved with swapDepths, no longer follows the timeline.
        if (object.placedFrame == UINT32_MAX) return;
        if (character && Replaceable(*object.character, *character)) {
            object.character = character;
            object.placedFrame = frame;
        } else if (character && character != object.character && IsButton(*object.character) &&
                   IsButton(*character)) {
            for (auto& [depth, child] : object.children) Removing(child);
            objects_ -= std::min(objects_, CountTree(object.children));
            object.children.clear();
            object.character = character;
            object.placedFrame = frame;
            InitInstance(object, nesting);
        }
        // The instance keeps its name: a move renames nothing.
        const std::string name = std::move(object.name);
        ApplyProperties(cmd, object);
        object.name = name;
        return;
    }
    if (!character) return;
    if (it != list.end()) {
        // The reference player keeps what is there, and says so in its log for movies of
        // version 7 on.
        if (traceSink_ && movie_->header.version >= 7)
            traceSink_("Warning: Failed to place object at depth " + std::to_string(cmd.depth) +
                       ".");
        return;
    }
    if (reusable) {
        const auto old = reusable->find(cmd.depth);
        // The reference player takes the instance there for the one the tag would place,
        // whichever frame placed it, when it is the same instance by SameInstance's rule.
        if (old != reusable->end() &&
            SameInstance(old->second, *character, cmd.ratio.value_or(0))) {
            // The node moves whole, so that scripts' pointers to it stay good.
            auto node = reusable->extract(old);
            DisplayObject& kept = node.mapped();
            // Properties return to what the placing tag says.
            if (!kept.scriptTransformed) {
                kept.matrix = {};
                kept.colorTransform = {};
            }
            kept.ratio = 0;
            kept.clipDepth = 0;
            kept.blendMode = 0;
            kept.filters.clear();
            kept.visible = true;
            kept.cacheAsBitmap = false;
            kept.opaqueBackground.reset();
            const std::string name = kept.name;  // it keeps its name
            ApplyProperties(cmd, kept);
            kept.name = name;
            // A timeline of one frame is only refreshed here, never gone back over.
            if (scripts_ && !cmd.name && TimelineOf(owner).frames.size() > 1)
                scripts_->KeptUnnamed(kept);
            list.insert(std::move(node));
            return;
        }
    }
    if (objects_ >= kMaxObjects) return;
    DisplayObject& object = list.emplace(cmd.depth, DisplayObject{}).first->second;
    object.depth = cmd.depth;
    object.character = character;
    object.placedFrame = frame;
    object.clipActions = cmd.clipActions;
    object.nesting = static_cast<std::uint8_t>(nesting + 1);
    ApplyProperties(cmd, object);
    ++objects_;
    if (scripts_) scripts_->Placed(object, owner);
    InitInstance(object, nesting);
}

void TimelinePlayer::InitInstance(DisplayObject& object, int nesting) {
    object.currentFrame = 0;
    object.playing = true;
    const SpriteCharacter* sprite = AsSprite(object.character);
    if (!sprite || nesting + 1 > kMaxNesting) return;
    EnterFrame(sprite->Frames(), 0, object.children, nesting + 1, &object);
}

void TimelinePlayer::AdvanceChildren(DisplayList& list, int nesting) {
    for (auto& [depth, child] : list)
        if (AsSprite(child.character)) AdvanceSprite(child, nesting + 1);
}

void TimelinePlayer::AdvanceSprite(DisplayObject& sprite, int nesting) {
    if (nesting > kMaxNesting) return;
    AdvanceChildren(sprite.children, nesting);
    if (scripts_) scripts_->Advancing(&sprite);
    if (!sprite.playing) return;
    const Timeline& timeline = AsSprite(sprite.character)->Frames();
    const std::uint32_t next = sprite.currentFrame + 1;
    if (next < timeline.frames.size()) {
        sprite.currentFrame = next;
        EnterFrame(timeline, next, sprite.children, nesting, &sprite);
    } else if (timeline.loops &&
               (timeline.frames.size() > 1 || !timeline.frames[0].commands.empty())) {
        sprite.currentFrame = 0;
        LoopToStart(timeline, sprite.children, nesting, &sprite);
    }
}

const Timeline& TimelinePlayer::TimelineOf(const DisplayObject* clip) const {
    if (!clip) return movie_->root;
    if (const SpriteCharacter* sprite = AsSprite(clip->character)) return sprite->Frames();
    static const Timeline kEmpty{std::vector<Frame>(1), nullptr};
    return kEmpty;
}

void TimelinePlayer::GotoClipFrame(DisplayObject* clip, std::uint32_t frame) {
    if (clip && !AsSprite(clip->character)) return;
    const Timeline& timeline = TimelineOf(clip);
    const auto count = static_cast<std::uint32_t>(timeline.frames.size());
    // A frame past the end stops on the last one without running its actions.
    const bool past = frame >= count;
    frame = std::min(frame, count - 1);
    DisplayList& list = clip ? clip->children : stage_;
    std::uint32_t& current = clip ? clip->currentFrame : frame_;
    const int nesting = clip ? clip->nesting : 0;
    if (nesting > kMaxNesting) return;
    if (frame == current) return;
    if (frame < current) {
        // The list is built again from the first frame; an object that the same tag placed
        // in both lists keeps its identity and its scripts' state.
        DisplayList previous;
        previous.swap(list);
        current = 0;
        KeepScriptPlaced(previous, list);
        PlayTags(timeline, 0, list, &previous, nesting, clip, frame == 0 && !past);
        while (current < frame) {
            ++current;
            PlayTags(timeline, current, list, &previous, nesting, clip, current == frame && !past);
            if (observer_) observer_->OnFrameEntered(timeline, timeline.frames[current]);
        }
        DropReplaced(previous, list);
        return;
    }
    while (current < frame) {
        ++current;
        EnterFrame(timeline, current, list, nesting, clip, current == frame && !past);
    }
}

DisplayObject* TimelinePlayer::PlaceByScript(
    DisplayObject* parent, std::int32_t depth, CharacterPtr character, std::string name,
    std::shared_ptr<const std::vector<ClipEventAction>> clipActions) {
    DisplayList& list = ListOf(parent);
    const int nesting = parent ? parent->nesting : 0;
    if (objects_ >= kMaxObjects || nesting + 1 > kMaxNesting) return nullptr;
    if (auto it = list.find(depth); it != list.end()) Erase(list, it);
    DisplayObject& object = list.emplace(depth, DisplayObject{}).first->second;
    object.depth = depth;
    object.character = std::move(character);
    object.placedFrame = UINT32_MAX;  // never carried over as a timeline's own
    object.madeByScript = true;
    object.name = std::move(name);
    object.clipActions = std::move(clipActions);
    object.nesting = static_cast<std::uint8_t>(nesting + 1);
    ++objects_;
    if (scripts_) scripts_->Placed(object, parent);
    InitInstance(object, nesting);
    return &object;
}

void TimelinePlayer::RemoveByScript(DisplayObject* parent, std::int32_t depth) {
    DisplayList& list = ListOf(parent);
    if (auto it = list.find(depth); it != list.end()) Erase(list, it);
}

// Instances scripts placed (or moved with swapDepths) are not the timeline's: going back to
// the first frame leaves them where they are, ahead of the tags placing onto their depths. Only
// clips scripts made among the timeline's depths go, as the timeline takes its depths back.
void TimelinePlayer::KeepScriptPlaced(DisplayList& previous, DisplayList& list) {
    for (auto it = previous.begin(); it != previous.end();) {
        const DisplayObject& object = it->second;
        if (object.placedFrame == UINT32_MAX &&
            !(object.madeByScript && !object.unloading && object.depth < avm1::kDepthOffset)) {
            auto node = previous.extract(it++);
            list.insert(std::move(node));
        } else {
            ++it;
        }
    }
}

// What a rebuilt list no longer holds leaves it as a removal does: an instance with unload
// handlers waits for them at its negative depth.
void TimelinePlayer::DropReplaced(DisplayList& previous, DisplayList& list) {
    while (!previous.empty()) {
        auto node = previous.extract(previous.begin());
        DisplayObject& object = node.mapped();
        if (scripts_ && !object.unloading && scripts_->HoldForUnload(object)) {
            Hold(list, std::move(node));
            continue;
        }
        Removing(object);
        objects_ -= std::min(objects_, 1 + CountTree(object.children));
    }
}

void TimelinePlayer::Removing(DisplayObject& object) {
    if (scripts_) scripts_->Removing(object);
}

// An instance with unload handlers moves out of the timeline's way, to the negative depth
// mirroring its own, and stays there, still seen by scripts, until its handlers have run.
void TimelinePlayer::Erase(DisplayList& list, DisplayList::iterator it) {
    if (scripts_ && !it->second.unloading && scripts_->HoldForUnload(it->second)) {
        Hold(list, list.extract(it));
        return;
    }
    if (scripts_) Removing(it->second);
    objects_ -= std::min(objects_, 1 + CountTree(it->second.children));
    list.erase(it);
}

void TimelinePlayer::Hold(DisplayList& list, DisplayList::node_type node) {
    std::int32_t held = -node.key() - 1;
    // Another instance waiting there (placed and removed again at the same depth, within one
    // goto) keeps its place: this one waits just below it.
    while (list.contains(held) && list.find(held)->second.unloading &&
           held > std::numeric_limits<std::int32_t>::min())
        --held;
    if (auto old = list.find(held); old != list.end()) Erase(list, old);
    node.key() = held;
    node.mapped().depth = held;
    node.mapped().placedFrame = UINT32_MAX;
    node.mapped().unloading = true;
    list.insert(std::move(node));
    ++unloading_;
}

void TimelinePlayer::DropUnloaded() {
    if (unloading_ == 0) return;
    unloading_ = 0;
    DropUnloaded(stage_);
}

void TimelinePlayer::DropUnloaded(DisplayList& list) {
    for (auto it = list.begin(); it != list.end();) {
        if (it->second.unloading) {
            Erase(list, it++);
        } else {
            DropUnloaded(it->second.children);
            ++it;
        }
    }
}

std::size_t TimelinePlayer::CountTree(const DisplayList& list) const {
    std::size_t n = list.size();
    for (const auto& [depth, child] : list) n += CountTree(child.children);
    return n;
}

}  // namespace swf
