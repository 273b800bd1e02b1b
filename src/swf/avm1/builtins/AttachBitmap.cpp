// MovieClip.attachBitmap(bitmap, depth, pixelSnapping, smoothing): the bitmap shown at a depth
// of the clip. It is drawn by an unnamed child at that depth whose drawing is one rectangle
// filled with the bitmap's pixels as they are when attached, one bitmap pixel to a pixel.
#include "swf/DrawingShape.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/builtins/BitmapDataObject.h"

namespace swf::avm1 {

void RegisterAttachBitmap(Runtime& machine) {
    machine.Method(
        machine.movieClipProto, "attachBitmap", [](Runtime& rt, Object* self, Args& args) -> Value {
            auto* clip =
                self && self->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(self) : nullptr;
            BitmapDataObject* bitmap = AsBitmapData(Arg(args, 0).AsObject());
            if (!clip || !rt.host || !bitmap || !bitmap->Surface() || args.size() < 2) return {};
            const int depth = rt.ToInt32(args[1]);
            const DecodedImage* image = bitmap->Snapshot();
            if (!image) return {};
            ClipObject* holder = rt.host->CreateChild(*clip, "", "", depth);
            DrawingShape* d = holder ? rt.host->Drawing(*holder) : nullptr;
            if (!d) return {};
            FillStyle fill;
            fill.type = FillStyle::Type::Bitmap;
            fill.pixels = image;
            fill.repeating = false;
            fill.smoothed = rt.ToBoolean(Arg(args, 3));
            fill.matrix.a = fill.matrix.d = kTwipsPerPixel;
            const auto w = static_cast<std::int32_t>(image->width * kTwipsPerPixel);
            const auto h = static_cast<std::int32_t>(image->height * kTwipsPerPixel);
            d->BeginFill(fill);
            d->MoveTo(0, 0);
            d->LineTo(w, 0);
            d->LineTo(w, h);
            d->LineTo(0, h);
            d->LineTo(0, 0);
            d->EndFill();
            return {};
        });
}

}  // namespace swf::avm1
