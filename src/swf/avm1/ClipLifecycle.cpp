// The stages of a clip's life that scripts can see: taking on a registered class when it is
// made, and staying on the stage after removal until its unload handlers have run.
#include "swf/avm1/MovieScripts.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

bool MovieScripts::HoldForUnload(DisplayObject& object) {
    if (!object.script || !HasUnloadHandler(*object.script)) return false;
    QueueUnloads(object, true, false);
    return true;
}

void MovieScripts::RegisterClass(std::string_view symbol, Object* constructor) {
    const std::string key = ToLowerAscii(symbol);
    if (constructor)
        classes_[key] = constructor;
    else
        classes_.erase(key);
}

Object* MovieScripts::ClassOf(const DisplayObject& object) const {
    if (classes_.empty() || !object.character) return nullptr;
    const std::uint16_t id = object.character->Id();
    for (const auto& [name, character] : movie_->exportedNames) {
        if (character != id) continue;
        if (auto it = classes_.find(ToLowerAscii(name)); it != classes_.end()) return it->second;
    }
    return nullptr;
}

// Removed but waiting for its (or a parent's) unload handlers: only those run.
bool MovieScripts::Held(const ClipObject& clip) const {
    for (const ClipObject* c = &clip; c && c->parent; c = c->parent)
        if (c->display && c->display->unloading) return true;
    return false;
}

void MovieScripts::BindClass(ClipObject& clip) {
    Object* constructor = clip.display ? ClassOf(*clip.display) : nullptr;
    if (!constructor) return;
    if (Object* proto = rt_.Get(constructor, "prototype").AsObject()) clip.proto = proto;
    clip.Define("__constructor__", Value(constructor), flag::DontEnum);
    if (rt_.Version() < 7) clip.Define("constructor", Value(constructor), flag::DontEnum);
}

bool MovieScripts::HasUnloadHandler(ClipObject& clip) {
    if (DisplayObject* d = clip.display; d && d->clipActions)
        for (const ClipEventAction& a : *d->clipActions)
            if (a.events & clipevent::Unload) return true;
    if (!clip.display || !clip.display->character ||
        clip.display->character->Kind() != CharacterKind::Sprite)
        return false;
    try {
        const Value handler = rt_.Get(&clip, "onUnload");
        return handler.IsObject() && handler.object->IsFunction();
    } catch (const ScriptThrow&) {
    } catch (const ScriptAbort&) {
    }
    return false;
}

// Unload events for an instance and everything in it, children first (a held instance's were
// queued when it was held); `detach` cuts the script objects off their display objects.
void MovieScripts::QueueUnloads(DisplayObject& object, bool events, bool detach) {
    events = events && !object.unloading;
    for (auto& [depth, child] : object.children) QueueUnloads(child, events, detach);
    ClipObject* clip = object.script;
    if (!clip) return;
    if (rt_.leavingStage) rt_.leavingStage(rt_, *clip);
    if (events) QueueClipEvent(*clip, clipevent::Unload, "onUnload", false);
    if (!detach) return;
    clip->display = nullptr;
    object.script = nullptr;
}

}  // namespace swf::avm1
