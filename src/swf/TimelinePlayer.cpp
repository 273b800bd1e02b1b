#include "swf/TimelinePlayer.h"

namespace swf {

namespace {

const SpriteCharacter* AsSprite(const CharacterPtr& character) {
    return character && character->Kind() == CharacterKind::Sprite
               ? static_cast<const SpriteCharacter*>(character.get())
               : nullptr;
}

void ApplyProperties(const DisplayCommand& cmd, DisplayObject& object) {
    if (cmd.matrix) object.matrix = *cmd.matrix;
    if (cmd.colorTransform) object.colorTransform = *cmd.colorTransform;
    if (cmd.ratio) object.ratio = *cmd.ratio;
    if (cmd.name) object.name = *cmd.name;
    if (cmd.clipDepth) object.clipDepth = *cmd.clipDepth;
    if (cmd.blendMode) object.blendMode = *cmd.blendMode;
    if (cmd.filters) object.filters = *cmd.filters;
    if (cmd.visible) object.visible = *cmd.visible;
    if (cmd.cacheAsBitmap) object.cacheAsBitmap = *cmd.cacheAsBitmap;
    if (cmd.opaqueBackground) object.opaqueBackground = *cmd.opaqueBackground;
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
    while (frame_ < frame) Tick();
}

void TimelinePlayer::Reset() {
    if (observer_) observer_->OnReset();
    stage_.clear();
    objects_ = 0;
    frame_ = 0;
    ticks_ = 0;
    EnterFrame(movie_->root, 0, stage_, 0);
}

void TimelinePlayer::Tick() {
    ++ticks_;
    if (observer_) observer_->OnTick();
    AdvanceChildren(stage_, 0);
    const std::uint32_t next = frame_ + 1;
    if (next < FrameCount()) {
        frame_ = next;
        EnterFrame(movie_->root, frame_, stage_, 0);
    } else if (loop) {
        frame_ = 0;
        LoopToStart(movie_->root, stage_, 0);
    }
}

void TimelinePlayer::GotoFrame(std::uint32_t frame) {
    frame = std::min(frame, FrameCount() - 1);
    // Only a state reached by playing straight from the first frame may be stepped on; after a
    // loop or a pause on the last frame the sprites' playheads differ from a fresh replay's.
    const bool fresh = ticks_ == frame_;
    if (fresh && frame == frame_) return;
    if (fresh && frame == frame_ + 1) {
        Tick();
        return;
    }
    Reset();
    while (frame_ < frame) Tick();
}

void TimelinePlayer::EnterFrame(const Timeline& timeline, std::uint32_t frame, DisplayList& list,
                                int nesting) {
    for (const auto& cmd : timeline.frames[frame].commands)
        Apply(cmd, frame, list, nullptr, nesting);
    if (observer_) observer_->OnFrameEntered(timeline, timeline.frames[frame]);
}

// The first frame is built afresh; instances that frame placed and that are still on the list
// carry over with their own playheads, as they do in the reference player.
void TimelinePlayer::LoopToStart(const Timeline& timeline, DisplayList& list, int nesting) {
    DisplayList previous;
    previous.swap(list);
    for (const auto& cmd : timeline.frames[0].commands) Apply(cmd, 0, list, &previous, nesting);
    objects_ -= std::min(objects_, CountTree(previous));
    if (observer_) observer_->OnFrameEntered(timeline, timeline.frames[0]);
}

void TimelinePlayer::Apply(const DisplayCommand& cmd, std::uint32_t frame, DisplayList& list,
                           DisplayList* reusable, int nesting) {
    auto it = list.find(cmd.depth);
    if (cmd.type == DisplayCommand::Type::Remove) {
        if (it != list.end()) Erase(list, it);
        return;
    }
    if (cmd.move && it != list.end()) {
        DisplayObject& object = it->second;
        if (cmd.character && cmd.character != object.character) {
            objects_ -= std::min(objects_, CountTree(object.children));
            object.children.clear();
            object.character = cmd.character;
            object.placedFrame = frame;
            InitInstance(object, nesting);
        }
        ApplyProperties(cmd, object);
        return;
    }
    if (!cmd.character) return;
    if (it != list.end()) Erase(list, it);
    if (reusable) {
        const auto old = reusable->find(cmd.depth);
        if (old != reusable->end() && old->second.placedFrame == 0 &&
            old->second.character == cmd.character) {
            DisplayObject kept = std::move(old->second);
            reusable->erase(old);
            // Properties return to what the first frame says.
            kept.matrix = {};
            kept.colorTransform = {};
            kept.ratio = 0;
            kept.clipDepth = 0;
            kept.blendMode = 0;
            kept.filters.clear();
            kept.visible = true;
            kept.cacheAsBitmap = false;
            kept.opaqueBackground.reset();
            ApplyProperties(cmd, kept);
            list.emplace(cmd.depth, std::move(kept));
            return;
        }
    }
    if (objects_ >= kMaxObjects) return;
    DisplayObject object;
    object.depth = cmd.depth;
    object.character = cmd.character;
    object.placedFrame = frame;
    ApplyProperties(cmd, object);
    ++objects_;
    InitInstance(object, nesting);
    list.emplace(cmd.depth, std::move(object));
}

void TimelinePlayer::InitInstance(DisplayObject& object, int nesting) {
    object.currentFrame = 0;
    object.playing = true;
    const SpriteCharacter* sprite = AsSprite(object.character);
    if (!sprite || nesting + 1 > kMaxNesting) return;
    EnterFrame(sprite->Frames(), 0, object.children, nesting + 1);
    object.playing = !sprite->Frames().frames[0].stops;
}

void TimelinePlayer::AdvanceChildren(DisplayList& list, int nesting) {
    for (auto& [depth, child] : list)
        if (AsSprite(child.character)) AdvanceSprite(child, nesting + 1);
}

void TimelinePlayer::AdvanceSprite(DisplayObject& sprite, int nesting) {
    if (nesting > kMaxNesting) return;
    AdvanceChildren(sprite.children, nesting);
    if (!sprite.playing) return;
    const Timeline& timeline = AsSprite(sprite.character)->Frames();
    const std::uint32_t next = sprite.currentFrame + 1;
    if (next < timeline.frames.size()) {
        sprite.currentFrame = next;
        EnterFrame(timeline, next, sprite.children, nesting);
    } else if (timeline.frames.size() > 1 || !timeline.frames[0].commands.empty()) {
        sprite.currentFrame = 0;
        LoopToStart(timeline, sprite.children, nesting);
    }
    sprite.playing = !timeline.frames[sprite.currentFrame].stops;
}

void TimelinePlayer::Erase(DisplayList& list, DisplayList::iterator it) {
    objects_ -= std::min(objects_, 1 + CountTree(it->second.children));
    list.erase(it);
}

std::size_t TimelinePlayer::CountTree(const DisplayList& list) const {
    std::size_t n = list.size();
    for (const auto& [depth, child] : list) n += CountTree(child.children);
    return n;
}

}  // namespace swf
