// Filters scripts set are stored as a placement would store them: EncodeFilter must lay out each
// kind's fields exactly as the file format does (checked against the test writer, which encodes
// them field by field), and DecodeFilter must read back what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "support/SwfFilterBuilder.h"
#include "swf/render/filters/FilterParams.h"

namespace tesmarin::test {
namespace {

using swf::FilterKind;
using swf::FilterParams;

// Puts the filter's type byte ahead of its encoded fields, so the result can be compared byte for
// byte with the test writer's filter records, which begin with that byte.
Bytes Encoded(const FilterParams& p) {
    const swf::Filter f = swf::EncodeFilter(p);
    Bytes out(1 + f.data.size());
    out[0] = f.type;
    std::copy(f.data.begin(), f.data.end(), out.begin() + 1);
    return out;
}

// Moves every shared blur field off its default. The angle is in radians here, while
// BlurredSettings gives the same 30 in degrees; the two helpers must describe one setting for the
// encodings to match.
FilterParams Blurred(FilterKind kind) {
    FilterParams p;
    p.kind = kind;
    p.blurX = 2.5;
    p.blurY = 7;
    p.passes = 3;
    p.angle = 30 * std::numbers::pi / 180;
    p.distance = 6;
    p.strength = 1.5;
    p.knockout = true;
    return p;
}

// Mirrors Blurred in the test writer's terms, so each case's expected bytes come from the same
// values as its params.
BlurSettings BlurredSettings() {
    BlurSettings s;
    s.blurX = 2.5;
    s.blurY = 7;
    s.passes = 3;
    s.angle = 30;
    s.distance = 6;
    s.strength = 1.5;
    s.knockout = true;
    return s;
}

// Pairs one set of params with the bytes the field-by-field test writer produces for them. The
// name tags each failure.
struct EncodingCase {
    const char* name;
    FilterParams params;
    Bytes expected;
};

std::vector<EncodingCase> Cases() {
    std::vector<EncodingCase> cases;
    FilterParams blur = Blurred(FilterKind::Blur);
    // A plain blur keeps only its sizes and passes, so the expected record leaves out the angle,
    // distance, strength and knockout that Blurred also set.
    cases.push_back({"Blur", blur, BlurFilter(2.5, 7, 3)});

    FilterParams glow = Blurred(FilterKind::Glow);
    glow.color = {10, 20, 30, 40};
    glow.inner = true;
    BlurSettings glowSettings = BlurredSettings();
    glowSettings.inner = true;
    cases.push_back({"Glow", glow, GlowFilter({10, 20, 30, 40}, glowSettings)});

    FilterParams shadow = Blurred(FilterKind::DropShadow);
    shadow.color = {1, 2, 3, 255};
    shadow.compositeSource = false;
    BlurSettings shadowSettings = BlurredSettings();
    shadowSettings.compositeSource = false;
    cases.push_back({"DropShadow", shadow, DropShadowFilter({1, 2, 3, 255}, shadowSettings)});

    FilterParams bevel = Blurred(FilterKind::Bevel);
    bevel.highlight = {255, 255, 255, 128};
    bevel.color = {0, 0, 0, 64};
    bevel.onTop = true;
    BlurSettings bevelSettings = BlurredSettings();
    bevelSettings.onTop = true;
    cases.push_back(
        {"Bevel", bevel, BevelFilter({255, 255, 255, 128}, {0, 0, 0, 64}, bevelSettings)});

    FilterParams gradient = Blurred(FilterKind::GradientBevel);
    // Stops and ratios pair up by index: red at ratio 0, transparent blue at 200.
    gradient.stops = {{255, 0, 0, 255}, {0, 0, 255, 0}};
    gradient.ratios = {0, 200};
    cases.push_back(
        {"GradientBevel", gradient,
         GradientFilter(7, {{255, 0, 0, 255}, {0, 0, 255, 0}}, {0, 200}, BlurredSettings())});

    FilterParams convolution;
    convolution.kind = FilterKind::Convolution;
    convolution.matrixX = 3;
    convolution.matrixY = 2;
    convolution.divisor = 4;
    convolution.bias = -0.5f;
    convolution.kernel = {1, 2, 3};  // short: the rest of the 3 x 2 kernel is 0
    convolution.defaultColor = {9, 8, 7, 6};
    convolution.clamp = false;
    cases.push_back(
        {"ConvolutionPadsTheKernel", convolution,
         ConvolutionFilter(3, 2, 4, -0.5f, {1, 2, 3, 0, 0, 0}, {9, 8, 7, 6}, false, true)});

    FilterParams matrix;
    matrix.kind = FilterKind::ColorMatrix;
    std::array<float, 20> m{};
    // Values i - 0.25 run from -0.25 to 18.75, all exact in a 32-bit float, so the byte comparison
    // has no rounding to absorb.
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<float>(i) - 0.25f;
    matrix.matrix = m;
    cases.push_back({"ColorMatrix", matrix, ColorMatrixFilter(m)});
    return cases;
}

TEST(FilterEncoding, LaysOutEachKindAsTheFileFormatDoes) {
    // Comparing whole byte vectors catches fields that are misplaced, missing or extra, not only
    // wrong values.
    for (const EncodingCase& c : Cases()) EXPECT_EQ(Encoded(c.params), c.expected) << c.name;
}

TEST(FilterEncoding, DecodesWhatItEncodes) {
    for (const EncodingCase& c : Cases()) {
        // The decoded params are encoded again and compared as bytes, which checks every stored
        // field without a field-by-field equality on FilterParams.
        const auto back = swf::DecodeFilter(swf::EncodeFilter(c.params));
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(Encoded(*back), c.expected) << c.name;
    }
}

TEST(FilterEncoding, HoldsFieldsToWhatTheyCanStore) {
    // Blur past the 16.16 range and strength past 8.8 are held to their largest values; a
    // bevel's passes to four bits.
    FilterParams p = Blurred(FilterKind::Bevel);
    p.blurX = 1e9;
    p.strength = 1000;
    p.passes = 40;
    const auto back = swf::DecodeFilter(swf::EncodeFilter(p));
    ASSERT_TRUE(back.has_value());
    // 1e9 times 65536 does not fit in 32 signed bits, so the raw field is held at 2147483647,
    // which reads back as just under 32768.
    EXPECT_DOUBLE_EQ(back->blurX, 2147483647.0 / 65536);
    EXPECT_DOUBLE_EQ(back->strength, 32767.0 / 256);
    EXPECT_EQ(back->passes, 15);
}

// Every setting a kind stores, each away from its default and exactly representable in its field
// (16.16 and 8.8 fixed point, 32-bit floats), so decoding must give back the very values.
std::vector<FilterParams> EveryKindWithItsFieldsSet() {
    // Glow is built without an offset, so its angle and distance stay at their defaults. The round
    // trip then also checks that decoding leaves those fields untouched for it.
    auto blurred = [](FilterKind kind, bool offset, bool onTop) {
        FilterParams p;
        p.kind = kind;
        p.blurX = 2.5;
        p.blurY = 0.125;
        if (offset) {
            p.angle = -0.75;
            p.distance = 3.25;
        }
        p.strength = 1.75;
        p.passes = onTop ? 9 : 21;  // past four bits only where five are kept
        p.inner = true;
        p.knockout = true;
        p.compositeSource = false;
        p.onTop = onTop;
        p.color = {10, 20, 30, 40};
        return p;
    };
    std::vector<FilterParams> all;
    all.push_back(blurred(FilterKind::DropShadow, true, false));

    FilterParams blur;
    blur.kind = FilterKind::Blur;
    blur.blurX = 12.5;
    blur.blurY = 0.25;
    // 31 is the largest count that five bits hold.
    blur.passes = 31;
    all.push_back(blur);

    all.push_back(blurred(FilterKind::Glow, false, false));

    FilterParams bevel = blurred(FilterKind::Bevel, true, true);
    bevel.highlight = {250, 240, 230, 220};
    all.push_back(bevel);

    for (FilterKind kind : {FilterKind::GradientGlow, FilterKind::GradientBevel}) {
        FilterParams gradient = blurred(kind, true, true);
        // Gradient kinds take their colours from the stops. Clearing color keeps the
        // field-by-field comparison from expecting a single colour that is never stored.
        gradient.color = {};
        gradient.stops = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}};
        gradient.ratios = {0, 100, 200};
        all.push_back(gradient);
    }

    FilterParams convolution;
    convolution.kind = FilterKind::Convolution;
    convolution.matrixX = 2;
    convolution.matrixY = 3;
    convolution.divisor = 6.5f;
    convolution.bias = -0.25f;
    convolution.kernel = {1, -2, 3.5f, 0, -0.125f, 7};
    convolution.defaultColor = {1, 2, 3, 4};
    convolution.clamp = false;
    convolution.preserveAlpha = false;
    all.push_back(convolution);

    FilterParams matrix;
    matrix.kind = FilterKind::ColorMatrix;
    for (std::size_t i = 0; i < matrix.matrix.size(); ++i)
        matrix.matrix[i] = (static_cast<float>(i) - 7) * 0.5f;
    all.push_back(matrix);
    return all;
}

TEST(FilterEncoding, EveryKindReadsBackTheValuesItWrote) {
    for (const FilterParams& in : EveryKindWithItsFieldsSet()) {
        // Each failure is labelled with the kind, since one loop checks all of them.
        SCOPED_TRACE(static_cast<int>(in.kind));
        const auto out = swf::DecodeFilter(swf::EncodeFilter(in));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->kind, in.kind);
        EXPECT_EQ(out->blurX, in.blurX);
        EXPECT_EQ(out->blurY, in.blurY);
        EXPECT_EQ(out->passes, in.passes);
        EXPECT_EQ(out->angle, in.angle);
        EXPECT_EQ(out->distance, in.distance);
        EXPECT_EQ(out->strength, in.strength);
        EXPECT_EQ(out->inner, in.inner);
        EXPECT_EQ(out->knockout, in.knockout);
        EXPECT_EQ(out->compositeSource, in.compositeSource);
        EXPECT_EQ(out->onTop, in.onTop);
        EXPECT_EQ(out->color, in.color);
        EXPECT_EQ(out->highlight, in.highlight);
        EXPECT_EQ(out->stops, in.stops);
        EXPECT_EQ(out->ratios, in.ratios);
        EXPECT_EQ(out->matrixX, in.matrixX);
        EXPECT_EQ(out->matrixY, in.matrixY);
        EXPECT_EQ(out->divisor, in.divisor);
        EXPECT_EQ(out->bias, in.bias);
        EXPECT_EQ(out->kernel, in.kernel);
        EXPECT_EQ(out->defaultColor, in.defaultColor);
        EXPECT_EQ(out->clamp, in.clamp);
        EXPECT_EQ(out->preserveAlpha, in.preserveAlpha);
        EXPECT_EQ(out->matrix, in.matrix);
        // Only the gradient kinds have stops, so only they are checked for a ramp.
        if (in.stops.empty()) continue;
        // The decoded gradient comes with its ramp: halfway from red to green at 50, the last
        // stop's colour past 200.
        ASSERT_EQ(out->ramp.size(), 256u);
        // Ratio 50 is halfway from ratio 0 to ratio 100. Red 255 to 0 gives 127.5, which rounds to
        // 128; green 0 to 255 gives 128; alpha 255 to 128 gives 191.5, which rounds to 192.
        EXPECT_EQ(out->ramp[50], (swf::Rgba{128, 128, 0, 192}));
        // Past the last ratio, 200, the ramp holds the last stop's colour.
        EXPECT_EQ(out->ramp[255], (swf::Rgba{0, 0, 255, 0}));
    }
}

TEST(FilterEncoding, RejectsShortBytesAndUnknownKinds) {
    for (const FilterParams& in : EveryKindWithItsFieldsSet()) {
        swf::Filter cut = swf::EncodeFilter(in);
        // Removing one byte leaves each kind one byte short of its fields, and decoding must fail
        // rather than return a partial read.
        cut.data.pop_back();
        EXPECT_FALSE(swf::DecodeFilter(cut).has_value()) << static_cast<int>(in.kind);
    }
    swf::Filter unknown;
    unknown.type = 8;
    // Sixty-four zero bytes are ample data, so the rejection can only come from the type, which
    // DecodeFilter does not accept.
    unknown.data.assign(64, 0);
    EXPECT_FALSE(swf::DecodeFilter(unknown).has_value());
}

}  // namespace
}  // namespace tesmarin::test
