// The settings of one filter, decoded from the bytes a placement keeps or encoded into them for
// filters scripts set. Sizes (blur, distance) are in stage pixels, angles in radians, colours
// straight (not premultiplied).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "swf/Geometry.h"
#include "swf/Movie.h"

namespace swf {

enum class FilterKind : std::uint8_t {
    DropShadow = 0,
    Blur = 1,
    Glow = 2,
    Bevel = 3,
    GradientGlow = 4,
    Convolution = 5,
    ColorMatrix = 6,
    GradientBevel = 7
};

struct FilterParams {
    FilterKind kind = FilterKind::Blur;
    // Blur-based filters.
    double blurX = 0, blurY = 0;
    int passes = 1;
    double angle = 0, distance = 0;
    double strength = 1;
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
    Rgba color;      // shadow or glow colour; the bevel's shadow colour
    Rgba highlight;  // bevel only
    // Gradient glow and bevel: the stops as stored and the 256-entry ramp of straight colours
    // made from them.
    std::vector<Rgba> stops;
    std::vector<std::uint8_t> ratios;
    std::vector<Rgba> ramp;
    // Convolution.
    int matrixX = 0, matrixY = 0;
    float divisor = 1, bias = 0;
    std::vector<float> kernel;
    Rgba defaultColor;
    bool clamp = true, preserveAlpha = true;
    // Colour matrix, rows for red, green, blue, alpha; offsets in colour units.
    std::array<float, 20> matrix{};
};

// Nothing for a filter whose bytes are too short for its kind.
std::optional<FilterParams> DecodeFilter(const Filter& filter);

// The bytes a placement would hold for these settings (the gradient ramp is left out: the stops
// are stored). Counts past what the format holds are cut to it.
Filter EncodeFilter(const FilterParams& params);

// A gradient's 256-entry ramp from its stops (ratios 0..255, in order).
std::vector<Rgba> GradientRamp(const std::vector<Rgba>& colors,
                               const std::vector<std::uint8_t>& ratios);

}  // namespace swf
