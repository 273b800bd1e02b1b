/*
 * Composites only the rows between the later of the two layers' dirty tops and the earlier of
 * their dirty bottoms, scaling each content pixel by the mask's alpha before putting it over dst.
 */
#include "swf/render/LayerCompositing.h"

#include "swf/render/PixelMath.h"

namespace swf {

void CompositeMasked(const Canvas& content, const Canvas& mask, Canvas& dst) {
    const int top = std::max(content.DirtyTop(), mask.DirtyTop());
    const int bottom = std::min(content.DirtyBottom(), mask.DirtyBottom());
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* c = content.Row(y);
        const std::uint32_t* m = mask.Row(y);
        std::uint32_t* d = dst.Row(y);
        for (int x = 0; x < dst.Width(); ++x) {
            const std::uint32_t coverage = m[x] >> 24;
            if (coverage == 0 || c[x] == 0) continue;
            std::uint32_t src = c[x];
            // Partial coverage scales all four premultiplied channels, alpha included, so the
            // pixel stays premultiplied: coverage 128 takes a channel of 200 to about 100.
            if (coverage != 255) {
                src = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    src |= MulDiv255((c[x] >> shift) & 0xFF, coverage) << shift;
                }
            }
            d[x] = Over(src, d[x]);
        }
    }
    dst.Touch(top, bottom);
    dst.MarkDirty();
}

}  // namespace swf
