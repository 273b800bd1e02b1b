/*
 * Renders one frame. Render fills the frame canvas with an opaque background and builds the
 * stage-to-output matrix. It then walks the display list depth-first through State: DrawRange
 * handles clip layers, DrawObject handles script masks, DrawScrolled handles scroll rectangles,
 * DrawPlaced handles per-object layers, DrawCharacter picks the drawer for each character kind,
 * and DrawShape applies a nine-slice grid. Each kind of masking draws the content into one scratch
 * layer and the mask's coverage into a second, then merges them into the destination with
 * CompositeMasked. After the walk, Render draws the recorded focus rectangle on top and copies the
 * frame into the caller's pixels.
 */
#include "swf/render/Renderer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "swf/DrawingShape.h"
#include "swf/avm1/ScriptMask.h"
#include "swf/render/Canvas.h"
#include "swf/render/FocusOverlay.h"
#include "swf/render/LayerCompositing.h"
#include "swf/render/NineSlice.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/render/TextDrawer.h"
#include "swf/render/filters/ContentBounds.h"
#include "swf/render/filters/ObjectLayers.h"
#include "swf/text/EditTextDrawer.h"
#include "swf/vector/MorphShapeCharacter.h"
#include "swf/vector/ShapeCharacter.h"
#include "swf/vector/TextCharacter.h"
#include "swf/video/VideoDrawer.h"

namespace swf {

namespace {

// Sprites nest as deep as a file makes them; deeper than this is drawn no further.
constexpr int kMaxNesting = 64;
// Each level of masks inside masks holds two frame-sized layers; content masked deeper than this
// is not drawn.
constexpr int kMaxMaskLevels = 16;

// Scales around the stage centre. Example: a 0..11000 by 0..8000 twip stage shown in 1100x600
// pixels gives fitX 0.1 and fitY 0.075. ShowAll uses 0.075, so tx = (1100 - 825) / 2 = 137.5 and
// ty = 0. NoBorder uses 0.1, so ty = (600 - 800) / 2 = -100 and the stage edges are cut.
// Subtracting xMin * sx puts the stage's left edge at that offset.
Matrix StageToOutput(const Rect& stage, int width, int height, ScaleMode mode) {
    const double stageW = static_cast<double>(stage.xMax) - stage.xMin;
    const double stageH = static_cast<double>(stage.yMax) - stage.yMin;
    double sx = 1 / kTwipsPerPixel, sy = sx;
    // An empty or inverted stage keeps the default twips-to-pixel scale, and max(..., 0) centres
    // it as if it had no size.
    if (stageW > 0 && stageH > 0) {
        const double fitX = width / stageW, fitY = height / stageH;
        switch (mode) {
            case ScaleMode::ExactFit:
                sx = fitX;
                sy = fitY;
                break;
            case ScaleMode::ShowAll:
                sx = sy = std::min(fitX, fitY);
                break;
            case ScaleMode::NoBorder:
                sx = sy = std::max(fitX, fitY);
                break;
            case ScaleMode::NoScale:
                break;
        }
    }
    Matrix m;
    m.a = sx;
    m.d = sy;
    m.tx = (width - std::max(stageW, 0.0) * sx) / 2 - stage.xMin * sx;
    m.ty = (height - std::max(stageH, 0.0) * sy) / 2 - stage.yMin * sy;
    return m;
}

// Rows advance from topRow by stride, which Render allows to be negative.
void CopyOut(const Canvas& canvas, const RenderTarget& target) {
    for (int y = 0; y < target.height; ++y) {
        const std::uint32_t* src = canvas.Row(y);
        std::uint8_t* dst = target.topRow + static_cast<std::ptrdiff_t>(y) * target.stride;
        // The canvas row is copied byte for byte. For the three-byte layout, the low three bytes
        // of each pixel are written in blue, green, red order and the top alpha byte is dropped.
        if (target.layout == PixelLayout::Bgra32) {
            std::memcpy(dst, src, static_cast<std::size_t>(target.width) * 4);
            continue;
        }
        for (int x = 0; x < target.width; ++x, dst += 3) {
            const std::uint32_t p = src[x];
            dst[0] = static_cast<std::uint8_t>(p);
            dst[1] = static_cast<std::uint8_t>(p >> 8);
            dst[2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
}

}  // namespace

// Holds buffers that are reused from frame to frame, plus per-walk state: slice is swapped in and
// out around each sprite, and focusBox is cleared and refilled by every Render.
struct Renderer::State {
    Canvas frame;
    std::vector<std::unique_ptr<Canvas>> layers;  // two per level of masks inside masks
    ShapeDrawer drawer;
    EditTextDrawer fields;
    ObjectLayers objectLayers;
    VideoDrawer videos;
    RenderQuality quality = RenderQuality::High;
    double stageScale = 1 / kTwipsPerPixel;
    // Script masks are placed through this matrix, because a mask object may sit anywhere in the
    // tree.
    Matrix stageView;         // the stage's twips to the output, through the root's own matrix
    FilterScale filterScale;  // output pixels per stage pixel
    // The grid of the sprite whose children are being drawn, if it slices its shapes.
    const NineSlice* slice = nullptr;
    ShapeGeometry sliced;  // scratch for a sliced shape
    // Where the focused object's rectangle goes, found while drawing it, drawn last.
    std::optional<PixelBox> focusBox;

    // A mask level's layer, the size of the canvas its content is put onto.
    Canvas& Layer(std::size_t level, const Canvas& like) {
        while (layers.size() <= level) layers.push_back(std::make_unique<Canvas>());
        // Canvases are held by unique_ptr, so growing the vector for a deeper level does not move
        // a layer that an outer level still holds by reference.
        Canvas& c = *layers[level];
        c.Reset(like.Width(), like.Height());
        return c;
    }

    DrawContext Context(const Matrix& m, const ColorTransform& cx, bool mask) const {
        return {m, cx, stageScale, quality, mask};
    }

    // nesting counts sprites and masks around the list, maskLevel the masks alone.
    void DrawList(const DisplayList& list, const Matrix& m, const ColorTransform& cx, Canvas& dst,
                  bool mask, int nesting, int maskLevel) {
        DrawRange(list.begin(), list.end(), m, cx, dst, mask, nesting, maskLevel);
    }

    // Entries are (depth, object) pairs in depth order. An object with a nonzero clipDepth masks
    // the objects that follow it, up to and including that depth.
    void DrawRange(DisplayList::const_iterator it, DisplayList::const_iterator end, const Matrix& m,
                   const ColorTransform& cx, Canvas& dst, bool mask, int nesting, int maskLevel) {
        while (it != end) {
            const DisplayObject& obj = it->second;
            ++it;
            if (obj.clipDepth == 0) {
                DrawObject(obj, m, cx, dst, mask, nesting, maskLevel);
                continue;
            }
            // Example: a mask at depth 3 with clipDepth 6 takes depths 4, 5 and 6 and stops at 7.
            auto rangeEnd = it;
            while (rangeEnd != end && rangeEnd->first <= obj.clipDepth) ++rangeEnd;
            if (mask) {
                // Inside a mask only coverage counts; a mask's own mask is not applied.
                DrawRange(it, rangeEnd, m, cx, dst, true, nesting, maskLevel);
            } else if (it != rangeEnd && maskLevel < kMaxMaskLevels) {
                // Level L uses layers 2L and 2L+1. Drawing the content with maskLevel + 1 makes
                // any inner mask use higher layers instead of overwriting these two.
                Canvas& content = Layer(2 * static_cast<std::size_t>(maskLevel), dst);
                DrawRange(it, rangeEnd, m, cx, content, false, nesting + 1, maskLevel + 1);
                Canvas& coverage = Layer(2 * static_cast<std::size_t>(maskLevel) + 1, dst);
                DrawObject(obj, m, cx, coverage, true, nesting + 1, maskLevel + 1);
                CompositeMasked(content, coverage, dst);
            }
            // The masked range is skipped here in every case. When the range is empty or masks are
            // nested too deep, neither the mask nor its content is drawn.
            it = rangeEnd;
        }
    }

    void DrawObject(const DisplayObject& obj, const Matrix& parent, const ColorTransform& parentCx,
                    Canvas& dst, bool mask, int nesting, int maskLevel) {
        // Nesting deeper than kMaxNesting also stops here, so a file that nests sprites too deeply
        // cannot recurse without limit.
        if (!obj.character || !obj.visible || nesting > kMaxNesting) return;
        // An object that serves as another object's script mask never appears as content. It only
        // supplies coverage when its masked object is drawn.
        if (!mask && avm1::ServesAsScriptMask(obj)) return;
        const auto scriptMask = mask ? std::nullopt : avm1::ScriptMaskOf(obj);
        if (!scriptMask) {
            DrawScrolled(obj, parent, parentCx, dst, mask, nesting, maskLevel);
        } else if (maskLevel < kMaxMaskLevels) {
            Canvas& content = Layer(2 * static_cast<std::size_t>(maskLevel), dst);
            DrawScrolled(obj, parent, parentCx, content, false, nesting + 1, maskLevel + 1);
            Canvas& coverage = Layer(2 * static_cast<std::size_t>(maskLevel) + 1, dst);
            // The mask is drawn with no colour transform, because only its coverage is used.
            DrawObject(*scriptMask->object, stageView * scriptMask->parentToStage, ColorTransform{},
                       coverage, true, nesting + 1, maskLevel + 1);
            CompositeMasked(content, coverage, dst);
        }
    }

    // A scroll rectangle shows its part of the content at the object's origin, cut to its size.
    // Inside a mask the content moves but is not cut, as the reference draws it.
    void DrawScrolled(const DisplayObject& obj, const Matrix& parent,
                      const ColorTransform& parentCx, Canvas& dst, bool mask, int nesting,
                      int maskLevel) {
        const Matrix m = parent * obj.matrix;
        // Without a scroll rectangle, or while drawing coverage, the content is placed through
        // ContentMatrix and not cut.
        if (!obj.scrollRect || mask) {
            DrawPlaced(obj, parent * ContentMatrix(obj), parentCx, dst, mask, nesting, maskLevel);
            return;
        }
        // When masks are already nested kMaxMaskLevels deep, a scrolled object is dropped
        // entirely.
        if (maskLevel >= kMaxMaskLevels) return;
        Canvas& content = Layer(2 * static_cast<std::size_t>(maskLevel), dst);
        DrawPlaced(obj, parent * ContentMatrix(obj), parentCx, content, false, nesting + 1,
                   maskLevel + 1);
        Canvas& coverage = Layer(2 * static_cast<std::size_t>(maskLevel) + 1, dst);
        const ScrollRect& r = *obj.scrollRect;
        // Scroll sizes are in pixels. Example: a width of 100.5 becomes 2010 twips.
        const auto twips = [](double px) {
            return static_cast<std::int32_t>(std::lround(px * kTwipsPerPixel));
        };
        DrawingShape box;
        box.BeginFill(FillStyle{});
        box.LineTo(twips(r.width), 0);
        box.LineTo(twips(r.width), twips(r.height));
        box.LineTo(0, twips(r.height));
        box.EndFill();
        // The clip box goes through m, the object's own matrix, not ContentMatrix, so the box
        // stays at the object's origin while the content moves. Mask mode paints it opaque
        // whatever its fill style.
        drawer.Draw(box.Geometry(), Context(m, ColorTransform{}, true), coverage);
        CompositeMasked(content, coverage, dst);
    }

    // `m` takes the object's content to the output.
    void DrawPlaced(const DisplayObject& obj, Matrix m, const ColorTransform& parentCx, Canvas& dst,
                    bool mask, int nesting, int maskLevel) {
        const ColorTransform cx = parentCx * obj.colorTransform;
        // An object that NeedsLayerAbove is drawn only while objectLayers is inside a layer.
        // Otherwise it is dropped.
        if (!mask && NeedsLayerAbove(obj) && !objectLayers.InsideLayer()) return;
        // Each focused object drawn overwrites the box, so the last one drawn wins. Render draws
        // the box after all content.
        if (obj.focusRectangle && !mask) focusBox = FocusRectangleBox(obj, m);
        // If no layer can begin, the object falls through to direct drawing with its colour
        // transform.
        if (!mask && NeedsOwnLayer(obj) && objectLayers.CanBegin()) {
            if (DrawnAsBitmap(obj)) m = CachedBitmapMatrix(obj, m);
            Margins offset;
            Canvas& layer = objectLayers.Begin(obj, filterScale, dst, offset);
            // The offset moves the content into the layer's own pixels, which include the layer's
            // margins. The colour transform is withheld here and applied by End when the layer is
            // merged into dst.
            m.tx += offset.left;
            m.ty += offset.top;
            DrawCharacter(obj, m, ColorTransform{}, layer, false, nesting, maskLevel);
            objectLayers.End(obj, m, cx, filterScale, dst);
            return;
        }
        DrawCharacter(obj, m, cx, dst, mask, nesting, maskLevel);
    }

    void DrawCharacter(const DisplayObject& obj, const Matrix& m, const ColorTransform& cx,
                       Canvas& dst, bool mask, int nesting, int maskLevel) {
        switch (obj.character->Kind()) {
            case CharacterKind::Shape:
                // A character whose Kind does not match its class fails the cast and is skipped.
                if (const auto* shape = dynamic_cast<const ShapeCharacter*>(obj.character.get())) {
                    DrawShape(shape->Geometry(), obj, m, cx, dst, mask);
                }
                break;
            case CharacterKind::MorphShape:
                if (const auto* morph =
                        dynamic_cast<const MorphShapeCharacter*>(obj.character.get())) {
                    DrawShape(morph->At(obj.ratio), obj, m, cx, dst, mask);
                }
                break;
            case CharacterKind::StaticText:
                if (const auto* text = dynamic_cast<const TextCharacter*>(obj.character.get())) {
                    DrawText(*text, Context(m, cx, mask), drawer, dst);
                }
                break;
            case CharacterKind::EditText:
                // Script-set text takes precedence over the field's own definition.
                if (const auto* field = obj.scriptText ? obj.scriptText.get()
                                                       : dynamic_cast<const EditTextCharacter*>(
                                                             obj.character.get())) {
                    fields.Draw(*field, Context(m, cx, mask), drawer, dst,
                                obj.textSelection ? &*obj.textSelection : nullptr);
                }
                break;
            case CharacterKind::Sprite: {
                // A grid reaches the sprite's own shapes only; a sprite serving as a mask scales
                // as a whole.
                const auto grid = mask ? std::nullopt : NineSlice::For(obj);
                // The grid applies only to shapes directly in this sprite, because a child sprite
                // swaps in its own grid or null. Restoring outer afterwards gives the sprite's
                // siblings back their parent's grid.
                const NineSlice* outer = std::exchange(slice, grid ? &*grid : nullptr);
                if (obj.drawing) DrawShape(obj.drawing->Geometry(), obj, m, cx, dst, mask);
                DrawList(obj.children, m, cx, dst, mask, nesting + 1, maskLevel);
                slice = outer;
                break;
            }
            case CharacterKind::Video:
                videos.Draw(obj.character, obj.ratio, Context(m, cx, mask), drawer, dst);
                break;
            default:
                break;  // buttons: drawn by later work
        }
    }

    // `m` takes the shape's twips to the output, through its placement in its parent sprite.
    void DrawShape(const ShapeGeometry& geometry, const DisplayObject& obj, const Matrix& m,
                   const ColorTransform& cx, Canvas& dst, bool mask) {
        if (!slice) {
            drawer.Draw(geometry, Context(m, cx, mask), dst);
            return;
        }
        const auto toDevice = slice->SlicedToDevice(m, obj.matrix);
        // The scratch geometry is drawn right away, so the next sliced shape can overwrite it.
        if (!toDevice) return;  // a shape squashed flat
        slice->Slice(geometry, obj.matrix, sliced);
        drawer.Draw(sliced, Context(*toDevice, cx, mask), dst);
    }
};

// State lives behind a pointer so the header needs none of the drawer types.
Renderer::Renderer() : state_(std::make_unique<State>()) {}
Renderer::~Renderer() = default;

void Renderer::Render(const DisplayList& root, const Rect& stageTwips, Rgba background,
                      const RenderTarget& target, ScaleMode mode, RenderQuality quality,
                      const DrawingShape* rootDrawing, const Matrix& rootMatrix,
                      const ColorTransform& rootColor) {
    const int bytesPerPixel = target.layout == PixelLayout::Bgra32 ? 4 : 3;
    // A negative stride is accepted. Example: a Bgra32 target 100 pixels wide needs |stride| of at
    // least 400.
    if (!target.topRow || target.width <= 0 || target.height <= 0 ||
        std::abs(static_cast<long long>(target.stride)) <
            static_cast<long long>(target.width) * bytesPerPixel) {
        return;  // nothing sensible to draw into
    }
    State& s = *state_;
    s.quality = quality;
    s.frame.Reset(target.width, target.height);
    // The background is forced opaque, so no pixel shows through beneath it.
    background.a = 255;
    const std::uint32_t bg = Premultiply(background);
    for (int y = 0; y < target.height; ++y) {
        std::uint32_t* row = s.frame.Row(y);
        std::fill(row, row + target.width, bg);
    }
    s.frame.Touch(0, target.height);
    s.frame.MarkDirty();
    const Matrix view = StageToOutput(stageTwips, target.width, target.height, mode);
    // This is the geometric mean of the two axis scales. Example: ExactFit scales of 0.1 and 0.075
    // give about 0.0866 pixels per twip.
    s.stageScale = std::sqrt(std::fabs(view.a * view.d));
    // Multiplying by kTwipsPerPixel converts pixels per twip into output pixels per stage pixel.
    // Example: 0.1 becomes 2.
    s.filterScale = {std::fabs(view.a) * kTwipsPerPixel, std::fabs(view.d) * kTwipsPerPixel};
    // rootMatrix acts in stage twips, before the stage is mapped to the output.
    const Matrix rootView = view * rootMatrix;
    s.stageView = rootView;
    if (rootDrawing)
        s.drawer.Draw(rootDrawing->Geometry(), s.Context(rootView, rootColor, false), s.frame);
    // Cleared so that a focus rectangle from the previous frame is not drawn again.
    s.focusBox.reset();
    s.DrawList(root, rootView, rootColor, s.frame, false, 0, 0);
    // Cairo requires a flush before a surface's pixels are read or written directly, as the focus
    // rectangle and CopyOut do.
    cairo_surface_flush(s.frame.Surface());
    if (s.focusBox) DrawFocusRectangle(*s.focusBox, s.frame);
    CopyOut(s.frame, target);
}

}  // namespace swf
