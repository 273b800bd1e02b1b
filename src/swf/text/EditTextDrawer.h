// Draws a text field: its background and border when it has them, then its glyphs, clipped to
// the field's bounds.
#pragma once

#include "swf/render/Canvas.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/text/EditTextCharacter.h"

namespace swf {

class EditTextDrawer {
  public:
    void Draw(const EditTextCharacter& field, const DrawContext& dc, ShapeDrawer& drawer,
              Canvas& canvas);

  private:
    void DrawGlyphs(const TextLayout& layout, const DrawContext& dc, ShapeDrawer& drawer,
                    Canvas& canvas);

    Canvas content_;   // glyphs that reach past the bounds, before clipping
    Canvas coverage_;  // the bounds as a clip
};

}  // namespace swf
