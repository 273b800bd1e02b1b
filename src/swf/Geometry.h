// Value types shared by the whole engine: twips, colours, matrices and colour transforms, with
// the arithmetic the reference player uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace swf {

// 1/20 of a pixel, the unit of every coordinate in a movie.
constexpr double kTwipsPerPixel = 20.0;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Stage and bounds rectangles, in twips.
struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Affine map x' = a*x + c*y + tx, y' = b*x + d*y + ty (the file's ScaleX/RotateSkew0/RotateSkew1/
// ScaleY/TranslateX/TranslateY); translation in twips.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // this applied after inner: result(p) = this(inner(p)).
    Matrix operator*(const Matrix& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    double MapX(double x, double y) const { return a * x + c * y + tx; }
    double MapY(double x, double y) const { return b * x + d * y + ty; }
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

// A matrix's scale or skew term as the player keeps it: 16.16 fixed point, cut toward zero.
inline double FixedPoint16(double v) {
    return std::trunc(v * 65536) / 65536;
}

// Colour transform with multiply terms in 1/256 units and add terms in colour units, as stored
// in CXFORMWITHALPHA; a channel becomes clamp(c * mult / 256 + add, 0, 255).
struct ColorTransform {
    std::int32_t rMult = 256, gMult = 256, bMult = 256, aMult = 256;
    std::int32_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;

    bool IsIdentity() const {
        return rMult == 256 && gMult == 256 && bMult == 256 && aMult == 256 && rAdd == 0 &&
               gAdd == 0 && bAdd == 0 && aAdd == 0;
    }
    Rgba Apply(Rgba c) const {
        auto ch = [](int v, int mult, int add) {
            return static_cast<std::uint8_t>(std::clamp(v * mult / 256 + add, 0, 255));
        };
        return {ch(c.r, rMult, rAdd), ch(c.g, gMult, gAdd), ch(c.b, bMult, bAdd),
                ch(c.a, aMult, aAdd)};
    }
    // this applied after inner (a parent's transform over a child's).
    ColorTransform operator*(const ColorTransform& inner) const {
        return {inner.rMult * rMult / 256,       inner.gMult * gMult / 256,
                inner.bMult * bMult / 256,       inner.aMult * aMult / 256,
                inner.rAdd * rMult / 256 + rAdd, inner.gAdd * gMult / 256 + gAdd,
                inner.bAdd * bMult / 256 + bAdd, inner.aAdd * aMult / 256 + aAdd};
    }
    friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

}  // namespace swf
