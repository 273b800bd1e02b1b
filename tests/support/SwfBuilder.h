// A tiny SWF writer for tests, benchmarks and the sample movie: bit-exact encodings of the
// records and tags the engine reads, built independently of the engine's own reader so that the
// two check each other. Coordinates are in twips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesmarin::test {

using Bytes = std::vector<std::uint8_t>;

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct TwipsRect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct Transform {
    double a = 1, b = 0, c = 0, d = 1;
    std::int32_t tx = 0, ty = 0;

    static Transform Translate(std::int32_t x, std::int32_t y) { return {1, 0, 0, 1, x, y}; }
};

struct ColorXform {
    std::int16_t rMult = 256, gMult = 256, bMult = 256, aMult = 256;
    std::int16_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
};

class BitWriter {
  public:
    void UB(std::uint32_t value, unsigned bits);
    void SB(std::int32_t value, unsigned bits) { UB(static_cast<std::uint32_t>(value), bits); }
    void FB(double value, unsigned bits) { SB(ToFixed16(value), bits); }
    void Align();
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void Append(const Bytes& bytes);
    void String(const std::string& s);
    void Rgb(Color c);
    void Rgba(Color c);
    void Rect(const TwipsRect& r);
    void Matrix(const Transform& m);
    void Cxform(const ColorXform& cx, bool withAlpha);

    // Bits needed to store a signed / unsigned value.
    static unsigned SignedBits(std::int32_t v);
    static unsigned UnsignedBits(std::uint32_t v);
    static std::int32_t ToFixed16(double v);

    const Bytes& Data() const { return out_; }
    Bytes Take() {
        Align();
        return std::move(out_);
    }

  private:
    Bytes out_;
    std::uint8_t pending_ = 0;
    unsigned pendingBits_ = 0;
};

// Tag header: short form for bodies under 63 bytes unless longForm is asked for.
Bytes TagBytes(std::uint16_t code, const Bytes& body, bool longForm = false);

struct GradientStop {
    std::uint8_t ratio = 0;
    Color color;
};

struct FillStyle {
    enum class Type : std::uint8_t {
        Solid = 0x00,
        Linear = 0x10,
        Radial = 0x12,
        RepeatingBitmap = 0x40,
        ClippedBitmap = 0x41,
        HardRepeatingBitmap = 0x42,  // not smoothed
        HardClippedBitmap = 0x43
    };
    Type type = Type::Solid;
    Color color;
    Transform matrix;  // gradient or bitmap matrix
    std::vector<GradientStop> stops;
    std::uint16_t bitmapId = 0;

    static FillStyle Solid(Color c) { return {Type::Solid, c, {}, {}, 0}; }
};

struct LineStyle {
    std::uint16_t width = 20;
    Color color;
};

// One shape record. Coordinates of moves, lines and curves are absolute; the writer stores the
// deltas the file wants.
struct ShapeOp {
    enum class Type { Move, Line, Curve, Styles } type = Type::Move;
    std::int32_t x = 0, y = 0;    // end point (Move, Line, Curve)
    std::int32_t cx = 0, cy = 0;  // control point (Curve)
    // Styles: 1-based indices, 0 for none; -1 leaves the style unchanged.
    int fill0 = -1, fill1 = -1, line = -1;
};

struct ShapeDef {
    std::uint16_t id = 1;
    int version = 3;  // DefineShape 1..4 (alpha colours from 3)
    TwipsRect bounds;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<ShapeOp> ops;

    // A closed axis-aligned rectangle filled with fill style 1 (fill1 side), stroked with line
    // style 1 when there is one.
    static ShapeDef Rectangle(std::uint16_t id, const TwipsRect& r, FillStyle fill,
                              int version = 3);
};

// A style array's count: one byte, or 0xFF and a 16-bit count from 255 on.
void WriteCount(BitWriter& w, std::size_t n);

// Shape records (style changes without new styles, lines, curves, end record), coordinates
// absolute as in ShapeOp.
void WriteShapeRecords(BitWriter& w, const std::vector<ShapeOp>& ops, unsigned fillBits,
                       unsigned lineBits);

Bytes DefineShapeBody(const ShapeDef& shape);
std::uint16_t DefineShapeCode(int version);

struct Placement {
    std::uint16_t depth = 1;
    std::optional<std::uint16_t> character;
    std::optional<Transform> matrix;
    std::optional<ColorXform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    bool move = false;  // modify the object already at this depth
    // PlaceObject3 only:
    std::optional<std::uint8_t> blendMode;
    Bytes filterList;  // raw FILTERLIST bytes (count byte first); empty for none
    std::optional<bool> visible;
    std::optional<bool> cacheAsBitmap;
    std::optional<Color> opaqueBackground;

    // A new character at a depth, and a change to the object already there.
    static Placement New(std::uint16_t depth, std::uint16_t character) {
        Placement p;
        p.depth = depth;
        p.character = character;
        return p;
    }
    static Placement Modify(std::uint16_t depth) {
        Placement p;
        p.depth = depth;
        p.move = true;
        return p;
    }
    Placement& WithMatrix(const Transform& m) { return Set(matrix, m); }
    Placement& At(std::int32_t x, std::int32_t y) {
        return Set(matrix, Transform::Translate(x, y));
    }
    Placement& WithColor(const ColorXform& cx) { return Set(colorTransform, cx); }
    Placement& WithRatio(std::uint16_t r) { return Set(ratio, r); }
    Placement& WithName(const std::string& n) { return Set(name, n); }
    Placement& WithClipDepth(std::uint16_t d) { return Set(clipDepth, d); }
    Placement& WithBlendMode(std::uint8_t mode) { return Set(blendMode, mode); }
    Placement& WithCharacter(std::uint16_t id) { return Set(character, id); }
    Placement& WithVisible(bool v) { return Set(visible, v); }
    Placement& WithCacheAsBitmap(bool v) { return Set(cacheAsBitmap, v); }
    Placement& WithOpaqueBackground(Color c) { return Set(opaqueBackground, c); }
    Placement& WithFilters(Bytes list) {
        filterList = std::move(list);
        return *this;
    }

  private:
    template <typename T, typename V>
    Placement& Set(std::optional<T>& field, const V& value) {
        field = value;
        return *this;
    }
};

struct ButtonRecord {
    std::uint8_t states = 0x01;  // 1 up, 2 over, 4 down, 8 hit test
    std::uint16_t character = 0;
    std::uint16_t depth = 1;
    Transform matrix;
    ColorXform colorTransform;
};

// DefineButton2 without actions.
Bytes DefineButton2Body(std::uint16_t id, const std::vector<ButtonRecord>& records);

Bytes PlaceObject2Body(const Placement& p);
Bytes PlaceObject3Body(const Placement& p);

// Lossless bitmap from straight-alpha ARGB rows (0xAARRGGBB per pixel, top-down).
// format 5 only; withAlpha picks DefineBitsLossless2 (premultiplied on write).
Bytes DefineBitsLosslessBody(std::uint16_t id, int width, int height,
                             const std::vector<std::uint32_t>& argb, bool withAlpha);

Bytes Deflate(const Bytes& data);
// LZMA as ZWS movies store it: 5 property bytes, then the raw stream (with an end marker).
Bytes LzmaPack(const Bytes& data);

// A sequence of tags: the body of a movie or of a sprite.
class TagList {
  public:
    void Tag(std::uint16_t code, const Bytes& body, bool longForm = false);
    void ShowFrame() { Tag(1, {}); }
    void End() { Tag(0, {}); }
    void SetBackgroundColor(Color c);
    void PlaceObject2(const Placement& p) { Tag(26, PlaceObject2Body(p)); }
    void PlaceObject3(const Placement& p) { Tag(70, PlaceObject3Body(p)); }
    void RemoveObject2(std::uint16_t depth);
    void RemoveObject(std::uint16_t character, std::uint16_t depth);
    void FrameLabel(const std::string& label);
    // Raw action records; the End action is added.
    void DoAction(const Bytes& actions);
    void DefineButton2(std::uint16_t id, const std::vector<ButtonRecord>& records) {
        Tag(34, DefineButton2Body(id, records));
    }
    void DefineShape(const ShapeDef& shape) {
        Tag(DefineShapeCode(shape.version), DefineShapeBody(shape));
    }
    // The sprite's tags should end with End(); frameCount is written as given.
    void DefineSprite(std::uint16_t id, std::uint16_t frameCount, const TagList& sprite);
    void DefineBitsLossless(std::uint16_t id, int width, int height,
                            const std::vector<std::uint32_t>& argb, bool withAlpha);

    const Bytes& Data() const { return data_; }

  private:
    Bytes data_;
};

enum class SwfCompression { None, Zlib, Lzma };

class SwfBuilder : public TagList {
  public:
    SwfBuilder(std::uint8_t version, TwipsRect stage, double frameRate, std::uint16_t frameCount)
        : version_(version), stage_(stage), frameRate_(frameRate), frameCount_(frameCount) {}

    // The whole file; the header's length field holds the uncompressed size unless
    // lengthOverride is given. End is not added: call End() first for a well-formed file.
    Bytes Build(SwfCompression compression = SwfCompression::None,
                std::optional<std::uint32_t> lengthOverride = std::nullopt) const;

  private:
    std::uint8_t version_;
    TwipsRect stage_;
    double frameRate_;
    std::uint16_t frameCount_;
};

}  // namespace tesmarin::test
