// The timeline side of text fields: a script object for every text field placed, fields made by
// createTextField, and variables kept in step with the fields bound to them.
#include <algorithm>

#include "swf/avm1/MovieScripts.h"
#include "swf/avm1/TextFieldObject.h"

namespace swf::avm1 {

// Only edit-text characters get a field object. The shared font set is built on first use and
// given to every field in the movie.
void MovieScripts::PlaceTextField(DisplayObject& object, DisplayObject* parent) {
    const auto* character = dynamic_cast<const EditTextCharacter*>(object.character.get());
    if (!character) return;
    if (!textFonts_) {
        auto fonts = std::make_shared<TextFieldFonts>();
        fonts->embedded = EmbeddedFonts(movie_->dictionary);
        fonts->swfVersion = movie_->header.version;
        textFonts_ = std::move(fonts);
    }
    const Value ctor = rt_.Get(rt_.global, "TextField");
    // Fields take TextField.prototype while scripts leave it an object, and otherwise Object's
    // prototype.
    Object* proto = ctor.IsObject() ? rt_.Get(ctor.object, "prototype").AsObject() : nullptr;
    auto* field = rt_.Make<TextFieldObject>(proto ? proto : rt_.objectProto, rt_.Caseless(), this,
                                            textFonts_);
    field->display = &object;
    field->parent = parent ? parent->script : root_;
    // The counter is bumped before use, so the first unnamed field is instance1. Objects whose
    // placedFrame is UINT32_MAX are left unnamed.
    if (object.name.empty() && object.placedFrame != UINT32_MAX)
        object.name = "instance" + std::to_string(++instances_);
    field->name = object.name;
    field->id = character->Id();
    // InitFrom fills def and the text, which Relayout reads, so it must come first.
    field->InitFrom(character->Definition());
    field->Relayout();
    object.script = field;
    // Only fields bound to a variable are kept for SyncTextFields, and each reads its variable at
    // once.
    if (!field->def.variableName.empty()) {
        textFields_.push_back(field);
        field->SyncFromVariable(rt_);
    }
}

void MovieScripts::SyncTextFields() {
    // Removed fields are dropped first, so no sync runs on them.
    std::erase_if(textFields_, [](TextFieldObject* f) { return f->Removed(); });
    for (TextFieldObject* field : textFields_) {
        try {
            field->SyncFromVariable(rt_);
        } catch (const ScriptThrow&) {
        } catch (const ScriptAbort& abort) {
            rt_.Warn("a text field's variable could not be read: " + abort.reason);
            rt_.callDepth = 0;
        }
    }
}

ClipObject* MovieScripts::CreateTextField(ClipObject& parent, std::string_view name, int depth,
                                          std::int32_t x, std::int32_t y, std::int32_t w,
                                          std::int32_t h) {
    // A dead parent or an out-of-range depth gives null, and nothing is placed.
    if (!Alive(parent) || !ValidScriptDepth(depth)) return nullptr;
    EditTextDefinition def;
    def.bounds = Rect{0, w, 0, h};
    // Id 0 marks a script-made field, which DuplicateTextField checks. It starts read-only and
    // empty, sized w by h.
    def.readOnly = true;
    auto character =
        std::make_shared<EditTextCharacter>(0, def, LayOutEditText(def, StyledText{}, {}));
    DisplayObject* object = player_.PlaceByScript(Display(parent), depth + kDepthOffset,
                                                  std::move(character), std::string(name));
    // Placing can fail, or give an object without a script object, and either way the result is
    // null.
    if (!object || !object->script) return nullptr;
    object->matrix.tx = x;
    object->matrix.ty = y;
    // The position is set after placing, and scriptTransformed is set with it.
    object->scriptTransformed = true;
    return object->script;
}

// A copy of a field a script made starts empty and without size, as a new field from the
// player's defaults, and keeps only the field's place, colour and type; one from the file starts
// again from its definition.
ClipObject* MovieScripts::DuplicateTextField(TextFieldObject& field, std::string_view name,
                                             int depth) {
    DisplayObject* d = field.display;
    if (!d || !field.parent || !ValidScriptDepth(depth)) return nullptr;
    ClipObject* parent = field.parent;
    DisplayObject* parentDisplay = Display(*parent);
    // Only the root may have no display of its own, and then the copy goes on the stage. Any other
    // parent without one gives null.
    if (parent->parent && !parentDisplay) return nullptr;
    CharacterPtr character = d->character;
    if (field.id == 0) {
        EditTextDefinition def;
        def.readOnly = field.def.readOnly;
        character =
            std::make_shared<EditTextCharacter>(0, def, LayOutEditText(def, StyledText{}, {}));
    }
    Matrix matrix = d->matrix;
    // The auto-size shift is taken back out, so the copy sits where the field did before auto-size
    // moved it. With a = 1 and a shift of 200, tx goes back by 200.
    matrix.tx -= matrix.a * field.autoSizeShift;
    matrix.ty -= matrix.b * field.autoSizeShift;
    const ColorTransform color = d->colorTransform;
    DisplayObject* copy = player_.PlaceByScript(parentDisplay, depth + kDepthOffset,
                                                std::move(character), std::string(name));
    if (!copy || !copy->script) return nullptr;
    copy->matrix = matrix;
    copy->colorTransform = color;
    copy->scriptTransformed = true;
    return copy->script;
}

}  // namespace swf::avm1
