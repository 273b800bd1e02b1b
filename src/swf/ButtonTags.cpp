/*
 * Reads a button's character records until a zero flag byte or a failed read. As a single frame,
 * it keeps the records flagged for the up state (bit 0x01) whose character id resolves through
 * lookup. A read that fails partway through a record drops that record. The result is a sprite
 * marked as a button.
 */
#include "swf/ButtonTags.h"

#include "swf/TagReader.h"

namespace swf {

CharacterPtr ParseButtonTag(std::uint16_t tagCode, BitReader& body, const CharacterLookup& lookup) {
    const bool version2 = tagCode == tag::DefineButton2;
    const std::uint16_t id = body.U16();
    if (version2) {
        body.U8();   // track-as-menu flag
        body.U16();  // offset of the actions
    }
    if (body.Failed()) return nullptr;
    Frame up;
    while (!body.Failed()) {
        const std::uint8_t flags = body.U8();
        // A read past the end also returns 0, so a body without the terminating byte ends the loop
        // here too.
        if (flags == 0) break;  // end of the records
        DisplayCommand cmd;
        cmd.character = lookup(body.U16());
        cmd.depth = body.U16();
        cmd.matrix = body.ReadMatrix();
        if (version2) {
            cmd.colorTransform = body.ReadCxform(true);
            if (flags & 0x10) {
                cmd.filters = ParseFilterList(body);
                // A filter list of unknown length hides where the next record starts.
                if (body.Failed()) break;
            }
            if (flags & 0x20) cmd.blendMode = body.U8();
        }
        const bool upState = flags & 0x01;
        if (upState && cmd.character && !body.Failed()) up.commands.push_back(std::move(cmd));
    }
    Timeline timeline;
    timeline.frames.push_back(std::move(up));
    auto sprite = std::make_shared<SpriteCharacter>(id, std::move(timeline));
    sprite->MarkButton();
    return sprite;
}

}  // namespace swf
