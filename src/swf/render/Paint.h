// The colour of a fill style at each output pixel: a solid colour, a gradient ramp or bitmap
// pixels, with the object's colour transform already applied.
#pragma once

#include <array>
#include <cstdint>

#include "swf/BitmapCharacter.h"
#include "swf/Geometry.h"
#include "swf/RenderTarget.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

// Premultiplied ARGB32 of a straight-alpha colour.
std::uint32_t Premultiply(Rgba c);

class Paint {
  public:
    // Prepares the paint of a fill drawn with shapeToDevice (twips to output pixels). A mask
    // paint is opaque white whatever the style: masks use only the shape's coverage.
    void Setup(const FillStyle& style, const Matrix& shapeToDevice, const ColorTransform& cx,
               RenderQuality quality, bool mask);

    bool Visible() const { return kind_ != Kind::None; }
    bool IsSolid() const { return kind_ == Kind::Solid; }
    std::uint32_t SolidColor() const { return color_; }

    // Colours of pixels x0 .. x0 + n - 1 of row y, sampled at the pixel centres.
    void Shade(int y, int x0, int n, std::uint32_t* out) const;

  private:
    enum class Kind : std::uint8_t { None, Solid, Linear, Radial, Focal, Bitmap };

    void BuildRamp(const Gradient& gradient, const ColorTransform& cx, RenderQuality quality);
    void BuildLinearRamp(const Gradient& gradient, const ColorTransform& cx);
    std::uint32_t MixLinearEntries(int index, std::uint32_t f) const;
    std::uint32_t RampAt(double t) const;
    void ShadeGradient(double gx, double gy, int n, std::uint32_t* out) const;
    void ShadeBitmap(double u, double v, int n, std::uint32_t* out) const;
    std::uint32_t Texel(int x, int y) const;

    Kind kind_ = Kind::None;
    std::uint32_t color_ = 0;
    Matrix inverse_;  // output pixel -> gradient square or bitmap pixel
    std::array<std::uint32_t, 256> ramp_{};
    double gradientSample_ = 0.5;  // where in a pixel a gradient is sampled
    bool nearestEntry_ = false;    // read ramp_ at the nearest entry instead of mixing two
    bool mixLinear_ = false;       // mix two entries of linearRamp_ instead of ramp_
    std::array<std::array<float, 4>, 256> linearRamp_{};  // linear-light r, g, b and alpha
    Gradient::Spread spread_ = Gradient::Spread::Pad;
    double focal_ = 0;
    const DecodedImage* image_ = nullptr;
    bool repeating_ = true;
    bool smoothed_ = true;
    bool transformPixels_ = false;
    ColorTransform cx_;
};

// The inverse of m; false when m is singular.
bool Invert(const Matrix& m, Matrix& inverse);

}  // namespace swf
