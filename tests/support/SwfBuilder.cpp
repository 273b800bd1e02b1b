/*
 * Writes SWF data bit-exactly. BitWriter packs fields most significant bit first and integers
 * little-endian into a growing byte buffer. The free functions build tag bodies for shapes,
 * placements, buttons and lossless bitmaps on top of BitWriter. TagList frames those bodies with
 * tag headers and appends them in call order, and SwfBuilder wraps the finished tag stream with
 * the file header, stage rectangle, frame rate and frame count, optionally compressed. Every
 * byte-level write and Take aligns first, so a run of bit fields is padded with zero bits before
 * the next byte field.
 */
#include "support/SwfBuilder.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tesmarin::test {

void BitWriter::UB(std::uint32_t value, unsigned bits) {
    // The low `bits` bits are written from the highest one down, and higher bits of value are
    // dropped. This is how SB stores a negative number as its two's-complement low bits.
    for (unsigned i = bits; i-- > 0;) {
        pending_ = static_cast<std::uint8_t>(pending_ << 1 | ((value >> i) & 1));
        // A byte is emitted as soon as 8 bits are pending; leftover bits wait for more bits or for
        // Align.
        if (++pendingBits_ == 8) {
            out_.push_back(pending_);
            pending_ = 0;
            pendingBits_ = 0;
        }
    }
}

void BitWriter::Align() {
    // Pads the pending byte with zero bits up to the next byte boundary, and does nothing when
    // already aligned.
    if (pendingBits_ > 0) UB(0, 8 - pendingBits_);
}

void BitWriter::U8(std::uint8_t v) {
    Align();
    out_.push_back(v);
}

void BitWriter::U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::Append(const Bytes& bytes) {
    Align();
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void BitWriter::String(const std::string& s) {
    Align();
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}

void BitWriter::Rgb(Color c) {
    U8(c.r);
    U8(c.g);
    U8(c.b);
}

void BitWriter::Rgba(Color c) {
    Rgb(c);
    U8(c.a);
}

unsigned BitWriter::SignedBits(std::int32_t v) {
    // For a negative v, ~v is its magnitude minus one. -1 gives 0 and needs 1 bit, -4 gives 3 and
    // needs 3 bits (100), and 0 needs 1 bit.
    const std::uint32_t magnitude =
        v < 0 ? ~static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    return UnsignedBits(magnitude) + 1;
}

unsigned BitWriter::UnsignedBits(std::uint32_t v) {
    // The count of significant bits: 0 needs 0 bits, and 5 (101) needs 3.
    unsigned bits = 0;
    while (v != 0) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

std::int32_t BitWriter::ToFixed16(double v) {
    // 16.16 fixed point rounded to nearest, so 1.5 becomes 98304.
    return static_cast<std::int32_t>(std::lround(v * 65536.0));
}

void BitWriter::Rect(const TwipsRect& r) {
    Align();
    // All four fields share one width. A 0..11000 stage needs 15 bits, because 11000 has 14
    // significant bits plus a sign bit, and the 5-bit count allows up to 31.
    const unsigned bits =
        std::max({SignedBits(r.xMin), SignedBits(r.xMax), SignedBits(r.yMin), SignedBits(r.yMax)});
    UB(bits, 5);
    SB(r.xMin, bits);
    SB(r.xMax, bits);
    SB(r.yMin, bits);
    SB(r.yMax, bits);
    Align();
}

void BitWriter::Matrix(const Transform& m) {
    Align();
    // An exact identity scale is left out of the record; any other double, even one very close to
    // 1, writes the scale fields.
    const bool hasScale = m.a != 1 || m.d != 1;
    UB(hasScale, 1);
    if (hasScale) {
        const unsigned bits = std::max(SignedBits(ToFixed16(m.a)), SignedBits(ToFixed16(m.d)));
        UB(bits, 5);
        FB(m.a, bits);
        FB(m.d, bits);
    }
    const bool hasRotate = m.b != 0 || m.c != 0;
    UB(hasRotate, 1);
    if (hasRotate) {
        const unsigned bits = std::max(SignedBits(ToFixed16(m.b)), SignedBits(ToFixed16(m.c)));
        UB(bits, 5);
        FB(m.b, bits);
        FB(m.c, bits);
    }
    // With no translation the count is 0, and SB with 0 bits writes nothing, so only the 5-bit
    // field appears.
    const unsigned bits =
        (m.tx == 0 && m.ty == 0) ? 0 : std::max(SignedBits(m.tx), SignedBits(m.ty));
    UB(bits, 5);
    SB(m.tx, bits);
    SB(m.ty, bits);
    Align();
}

void BitWriter::Cxform(const ColorXform& cx, bool withAlpha) {
    Align();
    const bool hasMult =
        cx.rMult != 256 || cx.gMult != 256 || cx.bMult != 256 || (withAlpha && cx.aMult != 256);
    const bool hasAdd = cx.rAdd != 0 || cx.gAdd != 0 || cx.bAdd != 0 || (withAlpha && cx.aAdd != 0);
    // The width covers all eight values, alpha included even when withAlpha is off and whichever
    // halves are written. Default multipliers of 256 alone need 10 bits, which fits the 4-bit
    // field.
    unsigned bits = 1;
    for (int v : {cx.rMult, cx.gMult, cx.bMult, cx.aMult, cx.rAdd, cx.gAdd, cx.bAdd, cx.aAdd})
        bits = std::max(bits, SignedBits(v));
    // The add flag comes before the multiply flag, although the multiply terms are written first.
    UB(hasAdd, 1);
    UB(hasMult, 1);
    UB(bits, 4);
    if (hasMult) {
        for (int v : {cx.rMult, cx.gMult, cx.bMult}) SB(v, bits);
        if (withAlpha) SB(cx.aMult, bits);
    }
    if (hasAdd) {
        for (int v : {cx.rAdd, cx.gAdd, cx.bAdd}) SB(v, bits);
        if (withAlpha) SB(cx.aAdd, bits);
    }
    Align();
}

Bytes TagBytes(std::uint16_t code, const Bytes& body, bool longForm) {
    BitWriter w;
    // The 6-bit length field reserves 0x3F to mean a 32-bit length follows, so bodies of 63 bytes
    // or more always take the long form. For example, code 26 with a 10-byte body is stored as 26
    // << 6 | 10 = 1674.
    if (!longForm && body.size() < 0x3F) {
        w.U16(static_cast<std::uint16_t>(code << 6 | body.size()));
    } else {
        w.U16(static_cast<std::uint16_t>(code << 6 | 0x3F));
        w.U32(static_cast<std::uint32_t>(body.size()));
    }
    w.Append(body);
    return w.Take();
}

ShapeDef ShapeDef::Rectangle(std::uint16_t id, const TwipsRect& r, FillStyle fill, int version) {
    ShapeDef s;
    s.id = id;
    s.version = version;
    s.bounds = r;
    s.fills.push_back(std::move(fill));
    // The move sets fill0 to 0, fill1 to 1 and line to 0. The four lines then go around the
    // corners and end back at the start, closing the outline.
    s.ops = {{ShapeOp::Type::Move, r.xMin, r.yMin, 0, 0, 0, 1, 0},
             {ShapeOp::Type::Line, r.xMax, r.yMin},
             {ShapeOp::Type::Line, r.xMax, r.yMax},
             {ShapeOp::Type::Line, r.xMin, r.yMax},
             {ShapeOp::Type::Line, r.xMin, r.yMin}};
    return s;
}

std::uint16_t DefineShapeCode(int version) {
    // Shape versions 1, 2 and 3 map to tag codes 2, 22 and 32, and every other version maps to 83.
    switch (version) {
        case 1:
            return 2;
        case 2:
            return 22;
        case 3:
            return 32;
        default:
            return 83;
    }
}

namespace {

void WriteColor(BitWriter& w, Color c, int version) {
    // Colours carry alpha only from shape version 3 on.
    if (version >= 3)
        w.Rgba(c);
    else
        w.Rgb(c);
}

void WriteFill(BitWriter& w, const FillStyle& f, int version) {
    // The type byte comes first. The default branch covers the four bitmap types, which write a
    // bitmap id and then the bitmap matrix.
    w.U8(static_cast<std::uint8_t>(f.type));
    switch (f.type) {
        case FillStyle::Type::Solid:
            WriteColor(w, f.color, version);
            break;
        case FillStyle::Type::Linear:
        case FillStyle::Type::Radial:
            w.Matrix(f.matrix);
            // The gradient stop count is stored in one byte.
            w.U8(static_cast<std::uint8_t>(f.stops.size()));
            for (const auto& s : f.stops) {
                w.U8(s.ratio);
                WriteColor(w, s.color, version);
            }
            break;
        default:
            w.U16(f.bitmapId);
            w.Matrix(f.matrix);
            break;
    }
}

}  // namespace

void WriteCount(BitWriter& w, std::size_t n) {
    // Counts of 255 and up use the 0xFF escape followed by 16 bits, so 300 is written as FF 2C 01.
    if (n < 0xFF) {
        w.U8(static_cast<std::uint8_t>(n));
    } else {
        w.U8(0xFF);
        w.U16(static_cast<std::uint16_t>(n));
    }
}

void WriteShapeRecords(BitWriter& w, const std::vector<ShapeOp>& ops, unsigned fillBits,
                       unsigned lineBits) {
    // The pen starts at the origin. Line and curve deltas are measured from the last end point,
    // which moves, lines and curves all update.
    std::int32_t x = 0, y = 0;
    for (const auto& op : ops) {
        switch (op.type) {
            case ShapeOp::Type::Move:
            case ShapeOp::Type::Styles: {
                const bool move = op.type == ShapeOp::Type::Move;
                // The first zero marks a non-edge record and the second leaves new styles off.
                // Then come the line, fill1, fill0 and move flags, in the order the fields follow.
                w.UB(0, 1);
                w.UB(0, 1);
                w.UB(op.line >= 0, 1);
                w.UB(op.fill1 >= 0, 1);
                w.UB(op.fill0 >= 0, 1);
                w.UB(move, 1);
                if (move) {
                    // Move coordinates are absolute and share one bit width.
                    const unsigned bits =
                        std::max(BitWriter::SignedBits(op.x), BitWriter::SignedBits(op.y));
                    w.UB(bits, 5);
                    w.SB(op.x, bits);
                    w.SB(op.y, bits);
                    x = op.x;
                    y = op.y;
                }
                // Style indices are written with the widths the shape header declared, so an index
                // must fit in fillBits or lineBits.
                if (op.fill0 >= 0) w.UB(static_cast<std::uint32_t>(op.fill0), fillBits);
                if (op.fill1 >= 0) w.UB(static_cast<std::uint32_t>(op.fill1), fillBits);
                if (op.line >= 0) w.UB(static_cast<std::uint32_t>(op.line), lineBits);
                break;
            }
            case ShapeOp::Type::Line: {
                const std::int32_t dx = op.x - x, dy = op.y - y;
                // The width is stored as bits - 2 in 4 bits, so at least 2 bits are used. A delta
                // of dx 100, dy 0 needs 8 bits and stores 6.
                const unsigned bits =
                    std::max({2u, BitWriter::SignedBits(dx), BitWriter::SignedBits(dy)});
                // Edge flag, straight flag, then the general-line flag, so both deltas are always
                // written.
                w.UB(1, 1);
                w.UB(1, 1);
                w.UB(bits - 2, 4);
                w.UB(1, 1);
                w.SB(dx, bits);
                w.SB(dy, bits);
                x = op.x;
                y = op.y;
                break;
            }
            case ShapeOp::Type::Curve: {
                const std::int32_t cdx = op.cx - x, cdy = op.cy - y;
                // The anchor delta is taken from the control point, not from the pen.
                const std::int32_t adx = op.x - op.cx, ady = op.y - op.cy;
                const unsigned bits =
                    std::max({2u, BitWriter::SignedBits(cdx), BitWriter::SignedBits(cdy),
                              BitWriter::SignedBits(adx), BitWriter::SignedBits(ady)});
                w.UB(1, 1);
                w.UB(0, 1);
                w.UB(bits - 2, 4);
                w.SB(cdx, bits);
                w.SB(cdy, bits);
                w.SB(adx, bits);
                w.SB(ady, bits);
                x = op.x;
                y = op.y;
                break;
            }
        }
    }
    // The trailing bits of the last byte are padded when Take aligns.
    w.UB(0, 6);  // end of shape
}

Bytes DefineShapeBody(const ShapeDef& shape) {
    BitWriter w;
    w.U16(shape.id);
    w.Rect(shape.bounds);
    // Version 4 repeats the shape bounds as the edge bounds and writes a zero flags byte.
    if (shape.version >= 4) {
        w.Rect(shape.bounds);  // edge bounds
        w.U8(0);               // no scaling-stroke flags
    }
    WriteCount(w, shape.fills.size());
    for (const auto& f : shape.fills) WriteFill(w, f, shape.version);
    WriteCount(w, shape.lines.size());
    for (const auto& l : shape.lines) {
        w.U16(l.width);
        if (shape.version >= 4) {
            // Version 4 line styles carry 16 bits of flags, here all zero, between width and
            // colour.
            w.U16(0);  // round caps and joins, no fill
        }
        WriteColor(w, l.color, shape.version);
    }
    const unsigned fillBits =
        BitWriter::UnsignedBits(static_cast<std::uint32_t>(shape.fills.size()));
    const unsigned lineBits =
        BitWriter::UnsignedBits(static_cast<std::uint32_t>(shape.lines.size()));
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);
    WriteShapeRecords(w, shape.ops, fillBits, lineBits);
    return w.Take();
}

namespace {

Bytes PlaceBody(const Placement& p, bool version3) {
    BitWriter w;
    std::uint8_t flags = 0;
    // Each set optional turns on its flag, and its field is written below in the same order, from
    // character (0x02) up to clip depth (0x40).
    if (p.clipDepth) flags |= 0x40;
    if (p.name) flags |= 0x20;
    if (p.ratio) flags |= 0x10;
    if (p.colorTransform) flags |= 0x08;
    if (p.matrix) flags |= 0x04;
    if (p.character) flags |= 0x02;
    if (p.move) flags |= 0x01;
    w.U8(flags);
    if (version3) {
        // The second flags byte exists only in PlaceObject3; its fields follow after the clip
        // depth.
        std::uint8_t flags2 = 0;
        if (p.blendMode) flags2 |= 0x02;
        if (!p.filterList.empty()) flags2 |= 0x01;
        if (p.cacheAsBitmap) flags2 |= 0x04;
        if (p.visible) flags2 |= 0x20;
        if (p.opaqueBackground) flags2 |= 0x40;
        w.U8(flags2);
    }
    w.U16(p.depth);
    if (p.character) w.U16(*p.character);
    if (p.matrix) w.Matrix(*p.matrix);
    // Placement colour transforms always include alpha terms.
    if (p.colorTransform) w.Cxform(*p.colorTransform, true);
    if (p.ratio) w.U16(*p.ratio);
    if (p.name) w.String(*p.name);
    if (p.clipDepth) w.U16(*p.clipDepth);
    if (version3) {
        if (!p.filterList.empty()) w.Append(p.filterList);
        if (p.blendMode) w.U8(*p.blendMode);
        // The optional bools are stored as a 0 or 1 byte.
        if (p.cacheAsBitmap) w.U8(*p.cacheAsBitmap ? 1 : 0);
        if (p.visible) w.U8(*p.visible ? 1 : 0);
        if (p.opaqueBackground) w.Rgba(*p.opaqueBackground);
    }
    return w.Take();
}

}  // namespace

Bytes DefineButton2Body(std::uint16_t id, const std::vector<ButtonRecord>& records) {
    BitWriter w;
    w.U16(id);
    // After the flags byte comes a zero offset to button actions, meaning the button has none.
    w.U8(0);   // not tracked as a menu
    w.U16(0);  // no actions
    for (const auto& r : records) {
        w.U8(r.states);
        w.U16(r.character);
        w.U16(r.depth);
        w.Matrix(r.matrix);
        w.Cxform(r.colorTransform, true);
    }
    // A zero byte ends the button record list.
    w.U8(0);
    return w.Take();
}

Bytes PlaceObject2Body(const Placement& p) {
    return PlaceBody(p, false);
}
Bytes PlaceObject3Body(const Placement& p) {
    return PlaceBody(p, true);
}

Bytes Deflate(const Bytes& data) {
    // compressBound gives the worst-case size. compress writes a zlib stream, header included, and
    // the buffer is then shrunk to the real length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    out.resize(size);
    return out;
}

Bytes LzmaPack(const Bytes& data) {
    lzma_options_lzma options;
    // Preset 6 with the .alone encoder, whose header is 5 property bytes followed by an 8-byte
    // size.
    lzma_lzma_preset(&options, 6);
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&z, &options) != LZMA_OK)
        throw std::runtime_error("lzma encoder failed");
    // The output buffer is a fixed estimate. If it runs out, lzma_code does not reach
    // LZMA_STREAM_END and the function throws.
    Bytes packed(data.size() + data.size() / 2 + 1024);
    z.next_in = data.data();
    z.avail_in = data.size();
    z.next_out = packed.data();
    z.avail_out = packed.size();
    const lzma_ret status = lzma_code(&z, LZMA_FINISH);
    packed.resize(packed.size() - z.avail_out);
    lzma_end(&z);
    if (status != LZMA_STREAM_END) throw std::runtime_error("lzma compress failed");
    // The .lzma container puts 8 size bytes after the properties; movies leave them out.
    packed.erase(packed.begin() + 5, packed.begin() + 13);
    return packed;
}

Bytes DefineBitsLosslessBody(std::uint16_t id, int width, int height,
                             const std::vector<std::uint32_t>& argb, bool withAlpha) {
    Bytes pixels;
    pixels.reserve(argb.size() * 4);
    for (std::uint32_t p : argb) {
        // Without alpha, the alpha byte is 255 and the channels pass unchanged. With alpha,
        // channels are premultiplied with rounding: c 200 and a 128 give (25600 + 127) / 255 =
        // 100.
        const std::uint32_t a = withAlpha ? p >> 24 : 255;
        auto channel = [&](unsigned shift) {
            const std::uint32_t c = (p >> shift) & 0xFF;
            return static_cast<std::uint8_t>(withAlpha ? (c * a + 127) / 255 : c);
        };
        // Each pixel is written as alpha (or 255), red, green, blue.
        pixels.push_back(static_cast<std::uint8_t>(a));
        pixels.push_back(channel(16));
        pixels.push_back(channel(8));
        pixels.push_back(channel(0));
    }
    BitWriter w;
    w.U16(id);
    // Format 5 means 32-bit pixels with no colour table; width and height are truncated to 16
    // bits.
    w.U8(5);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    w.Append(Deflate(pixels));
    return w.Take();
}

void TagList::Tag(std::uint16_t code, const Bytes& body, bool longForm) {
    // Tags are appended in call order; nothing reorders them or checks their bodies.
    const Bytes tag = TagBytes(code, body, longForm);
    data_.insert(data_.end(), tag.begin(), tag.end());
}

void TagList::SetBackgroundColor(Color c) {
    BitWriter w;
    w.Rgb(c);
    // Tag 9 takes RGB only; the colour's alpha is ignored.
    Tag(9, w.Take());
}

void TagList::RemoveObject2(std::uint16_t depth) {
    BitWriter w;
    w.U16(depth);
    Tag(28, w.Take());
}

void TagList::RemoveObject(std::uint16_t character, std::uint16_t depth) {
    BitWriter w;
    w.U16(character);
    w.U16(depth);
    Tag(5, w.Take());
}

void TagList::DoAction(const Bytes& actions) {
    Bytes body = actions;
    // The added zero byte is the End action that closes the action list.
    body.push_back(0);
    Tag(12, body);
}

void TagList::FrameLabel(const std::string& label) {
    BitWriter w;
    w.String(label);
    Tag(43, w.Take());
}

void TagList::DefineSprite(std::uint16_t id, std::uint16_t frameCount, const TagList& sprite) {
    BitWriter w;
    w.U16(id);
    w.U16(frameCount);
    w.Append(sprite.Data());
    // Sprite tags are always written in long form, whatever their size.
    Tag(39, w.Take(), true);
}

void TagList::DefineBitsLossless(std::uint16_t id, int width, int height,
                                 const std::vector<std::uint32_t>& argb, bool withAlpha) {
    // Tag 36 is DefineBitsLossless2 and tag 20 is DefineBitsLossless; both use the long form.
    Tag(withAlpha ? 36 : 20, DefineBitsLosslessBody(id, width, height, argb, withAlpha), true);
}

Bytes SwfBuilder::Build(SwfCompression compression,
                        std::optional<std::uint32_t> lengthOverride) const {
    BitWriter body;
    body.Rect(stage_);
    // The frame rate is 8.8 fixed point, so 24 fps is stored as 6144 and 29.97 as 7672.
    body.U16(static_cast<std::uint16_t>(std::lround(frameRate_ * 256.0)));
    body.U16(frameCount_);
    body.Append(Data());
    const Bytes plain = body.Take();

    BitWriter file;
    // The signature's first letter picks the compression: F for none, C for zlib and Z for LZMA.
    file.U8(compression == SwfCompression::Zlib   ? 'C'
            : compression == SwfCompression::Lzma ? 'Z'
                                                  : 'F');
    file.U8('W');
    file.U8('S');
    file.U8(version_);
    // The default length is the uncompressed size, counting the 8 header bytes, whatever
    // compression follows.
    file.U32(lengthOverride.value_or(static_cast<std::uint32_t>(plain.size() + 8)));
    switch (compression) {
        case SwfCompression::None:
            file.Append(plain);
            break;
        case SwfCompression::Zlib:
            file.Append(Deflate(plain));
            break;
        case SwfCompression::Lzma: {
            const Bytes packed = LzmaPack(plain);
            // LZMA movies store the compressed length before the property bytes, and that length
            // excludes those 5 bytes.
            file.U32(static_cast<std::uint32_t>(packed.size() - 5));  // without the properties
            file.Append(packed);
            break;
        }
    }
    return file.Take();
}

}  // namespace tesmarin::test
