// MovieClip.prototype.setMask: one clip (or text field) drawn as the mask of another.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"

namespace swf::avm1 {

namespace {

ClipObject* AsClipOrField(Object* o) {
    if (!o || (o->Kind() != ObjectKind::Clip && o->Kind() != ObjectKind::TextField)) return nullptr;
    return static_cast<ClipObject*>(o);
}

void Unmask(ClipObject& clip) {
    if (clip.maskedBy) clip.maskedBy->masking = nullptr;
    clip.maskedBy = nullptr;
}

}  // namespace

void RegisterMovieClipMask(Runtime& machine) {
    // Anything but a clip or a text field takes the mask away. A mask that masked another clip
    // before leaves it unmasked.
    machine.Method(
        machine.movieClipProto, "setMask", [](Runtime&, Object* self, Args& args) -> Value {
            ClipObject* clip = AsClipOrField(self);
            if (!clip || clip->Kind() != ObjectKind::Clip) return {};
            Unmask(*clip);
            ClipObject* mask = AsClipOrField(args.empty() ? nullptr : args[0].AsObject());
            if (!mask || mask == clip) return {};
            if (mask->masking) Unmask(*mask->masking);
            clip->maskedBy = mask;
            mask->masking = clip;
            return {};
        });
}

}  // namespace swf::avm1
