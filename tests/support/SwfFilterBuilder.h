// FILTERLIST records for PlaceObject3, encoded field by field as the file format lays them out.
#pragma once

#include <array>
#include <vector>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

// Settings shared by the blur-based filters; sizes in stage pixels, angle in degrees.
struct BlurSettings {
    double blurX = 0, blurY = 0;
    int passes = 1;
    double strength = 1;
    double angle = 0, distance = 0;
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
};

Bytes BlurFilter(double blurX, double blurY, int passes);
Bytes GlowFilter(Color color, const BlurSettings& s);
Bytes DropShadowFilter(Color color, const BlurSettings& s);
Bytes BevelFilter(Color highlight, Color shadow, const BlurSettings& s);
// Gradient glow (type 4) or gradient bevel (type 7).
Bytes GradientFilter(std::uint8_t type, const std::vector<Color>& colors,
                     const std::vector<std::uint8_t>& ratios, const BlurSettings& s);
Bytes ConvolutionFilter(int columns, int rows, float divisor, float bias,
                        const std::vector<float>& matrix, Color defaultColor, bool clamp,
                        bool preserveAlpha);
Bytes ColorMatrixFilter(const std::array<float, 20>& matrix);

// The list: a count byte, then the records.
Bytes FilterList(const std::vector<Bytes>& filters);

}  // namespace tesmarin::test
