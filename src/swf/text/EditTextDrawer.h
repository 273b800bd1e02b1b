// Draws a text field: its background and border when it has them, then its glyphs, clipped to
// the field's bounds. A focused field shows its selection as the reference player does, white
// characters on a black box, or, when nothing is selected and the field is editable, its caret.
#pragma once

#include "swf/DisplayTree.h"
#include "swf/render/Canvas.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/text/EditTextCharacter.h"

namespace swf {

class EditTextDrawer {
  public:
    void Draw(const EditTextCharacter& field, const DrawContext& dc, ShapeDrawer& drawer,
              Canvas& canvas, const DisplayObject::TextSelection* selection = nullptr);

  private:
    void DrawGlyphs(const EditTextCharacter& field, const DrawContext& dc, ShapeDrawer& drawer,
                    Canvas& canvas, const DisplayObject::TextSelection* selection);

    Canvas content_;   // glyphs that reach past the bounds, before clipping
    Canvas coverage_;  // the bounds as a clip
};

}  // namespace swf
