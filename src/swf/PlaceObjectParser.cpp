#include "swf/PlaceObjectParser.h"

#include "swf/TagReader.h"

namespace swf {

namespace {

// Bytes taken by a filter after its type byte, given the reader at the start of its body.
std::optional<std::size_t> FilterLength(std::uint8_t type, const BitReader& at) {
    BitReader peek = at;
    switch (type) {
        case 0:
            return 23;  // drop shadow: colour, blur x/y, angle, distance, strength, flags
        case 1:
            return 9;  // blur: blur x/y, passes
        case 2:
            return 15;  // glow: colour, blur x/y, strength, flags
        case 3:
            return 27;  // bevel: two colours, blur x/y, angle, distance, strength, flags
        case 4:         // gradient glow and gradient bevel: colours and ratios, then as bevel
        case 7: {
            const std::size_t colors = peek.U8();
            return 1 + 5 * colors + 19;
        }
        case 5: {  // convolution: matrix size, divisor, bias, matrix, default colour, flags
            const std::size_t x = peek.U8();
            const std::size_t y = peek.U8();
            return 2 + 8 + 4 * x * y + 4 + 1;
        }
        case 6:
            return 80;  // colour matrix: 20 floats
        default:
            return std::nullopt;
    }
}

// CLIPACTIONS: reserved, all events, then records until an empty event mask. A record that
// runs past the tag ends the list. A record's events count only when the all-events field
// names them too, as in the reference player.
std::shared_ptr<const std::vector<ClipEventAction>> ParseClipActions(BitReader& body,
                                                                     std::uint8_t version) {
    const bool wide = version >= 6;
    body.U16();
    const std::uint32_t allEvents = wide ? body.U32() : body.U16();
    auto list = std::make_shared<std::vector<ClipEventAction>>();
    while (!body.Failed() && !body.AtEnd()) {
        const std::uint32_t events = wide ? body.U32() : body.U16();
        if (events == 0 || body.Failed()) break;
        std::uint32_t size = body.U32();
        if (body.Failed() || size > body.Remaining()) break;
        if (events & 0x20000) {  // key press: a key code before the actions
            body.U8();
            if (size > 0) --size;
        }
        const auto bytes = body.Sub(size).Rest();
        ClipEventAction action;
        action.events = events & allEvents;
        action.actions.bytes =
            std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        list->push_back(std::move(action));
    }
    if (list->empty()) return nullptr;
    return list;
}

}  // namespace

std::vector<std::shared_ptr<const Filter>> ParseFilterList(BitReader& body) {
    std::vector<std::shared_ptr<const Filter>> filters;
    const unsigned count = body.U8();
    for (unsigned i = 0; i < count && !body.Failed(); ++i) {
        auto filter = std::make_shared<Filter>();
        filter->type = body.U8();
        const auto length = FilterLength(filter->type, body);
        if (!length) {
            body.SetFailed();
            break;
        }
        const auto bytes = body.Bytes(*length);
        if (body.Failed()) break;
        filter->data.assign(bytes.begin(), bytes.end());
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::optional<DisplayCommand> ParseDisplayCommand(std::uint16_t tagCode, BitReader& body,
                                                  const CharacterLookup& lookup,
                                                  std::uint8_t version) {
    DisplayCommand cmd;
    switch (tagCode) {
        case tag::RemoveObject:
            cmd.type = DisplayCommand::Type::Remove;
            body.U16();  // the character id, redundant with the depth
            cmd.depth = body.U16();
            break;
        case tag::RemoveObject2:
            cmd.type = DisplayCommand::Type::Remove;
            cmd.depth = body.U16();
            break;
        case tag::PlaceObject: {
            const std::uint16_t id = body.U16();
            cmd.depth = body.U16();
            cmd.character = lookup(id);
            if (!cmd.character) cmd.laterCharacter = id;
            cmd.matrix = body.ReadMatrix();
            if (!body.AtEnd()) cmd.colorTransform = body.ReadCxform(false);
            break;
        }
        case tag::PlaceObject2:
        case tag::PlaceObject3: {
            const std::uint8_t flags = body.U8();
            const std::uint8_t flags2 = tagCode == tag::PlaceObject3 ? body.U8() : 0;
            cmd.depth = body.U16();
            if (body.Failed()) return std::nullopt;
            cmd.move = flags & 0x01;
            const bool hasCharacter = flags & 0x02;
            const bool hasClassName = flags2 & 0x08;
            const bool hasImage = flags2 & 0x10;
            if (hasClassName || (hasImage && hasCharacter)) body.ReadString();
            if (hasCharacter) {
                const std::uint16_t id = body.U16();
                cmd.character = lookup(id);
                if (!cmd.character) cmd.laterCharacter = id;
            }
            if (flags & 0x04) cmd.matrix = body.ReadMatrix();
            if (flags & 0x08) cmd.colorTransform = body.ReadCxform(true);
            if (flags & 0x10) cmd.ratio = body.U16();
            if (flags & 0x20) cmd.name = body.ReadString();
            if (flags & 0x40) cmd.clipDepth = body.U16();
            if (flags2 & 0x01) {
                BitReader filterReader = body;
                cmd.filters = ParseFilterList(filterReader);
                // The fields after a list we could not measure cannot be found; keep what came
                // before it.
                if (filterReader.Failed()) return cmd;
                body = filterReader;
            }
            if (flags2 & 0x02) cmd.blendMode = body.U8();
            if (flags2 & 0x04) cmd.cacheAsBitmap = body.U8() != 0;
            if (flags2 & 0x20) cmd.visible = body.U8() != 0;
            if (flags2 & 0x40) cmd.opaqueBackground = body.ReadRgba();
            if ((flags & 0x80) && version > 0 && !body.Failed()) {
                BitReader actions = body;
                if (auto events = ParseClipActions(actions, version))
                    cmd.clipActions = std::move(events);
            }
            break;
        }
        default:
            return std::nullopt;
    }
    // A truncated body would give zeros instead of the file's values: the tag is skipped.
    if (body.Failed()) return std::nullopt;
    return cmd;
}

}  // namespace swf
