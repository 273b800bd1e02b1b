#include "swf/render/Paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace swf {

namespace {

constexpr double kGradientHalf = 16384.0;

std::uint32_t Pack(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// One B, G, R, A pixel of a decoded image.
std::uint32_t Fetch(const std::uint8_t* p) {
    return Pack(p[3], p[2], p[1], p[0]);
}

double ToLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double FromLinear(double c) {
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return std::clamp(c * 255.0, 0.0, 255.0);
}

// A colour channel in linear light, in 8 bits, cut down: sRGB 14 to 20 are all 1.
std::uint8_t LinearByte(std::uint8_t c) {
    return static_cast<std::uint8_t>(std::floor(ToLinear(c) * 255));
}

// Back from 8-bit linear light to sRGB. Smoothed, the reference player cuts the result down
// (linear 1, 2, 3 are 12, 21, 28; full light 254.9999 is 254); aliased, it rounds (13, 22, 28).
std::uint8_t SrgbByte(std::uint8_t linear, bool rounded) {
    static const auto tables = [] {
        std::array<std::array<std::uint8_t, 256>, 2> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = FromLinear(i / 255.0);
            t[0][i] = static_cast<std::uint8_t>(std::floor(v));
            t[1][i] = static_cast<std::uint8_t>(std::lround(v));
        }
        return t;
    }();
    return tables[rounded ? 1 : 0][linear];
}

// Calls fn(i, lo, hi, f) for each ramp entry i (0..255): it lies f of the way from stop lo to
// stop hi; past the end stops both are the end stop. An entry between two stops at the same
// ratio takes the later one.
template <class Fn>
void ForEachEntry(const std::vector<GradientStop>& stops, Fn&& fn) {
    std::size_t next = 0;
    for (int i = 0; i < 256; ++i) {
        while (next < stops.size() && stops[next].ratio < i) ++next;
        if (next == 0 || next == stops.size()) {
            const GradientStop& end = next == 0 ? stops.front() : stops.back();
            fn(i, end, end, 0.0);
            continue;
        }
        const GradientStop& lo = stops[next - 1];
        const GradientStop& hi = stops[next];
        const double span = hi.ratio - lo.ratio;
        fn(i, lo, hi, span > 0 ? (i - lo.ratio) / span : 1.0);
    }
}

double ApplySpread(double t, Gradient::Spread spread) {
    switch (spread) {
        case Gradient::Spread::Repeat:
            return t - std::floor(t);
        case Gradient::Spread::Reflect: {
            t = std::fmod(std::fabs(t), 2.0);
            return t > 1 ? 2 - t : t;
        }
        case Gradient::Spread::Pad:
            break;
    }
    return std::clamp(t, 0.0, 1.0);
}

// Unpremultiplies, transforms and premultiplies one pixel.
std::uint32_t TransformPremultiplied(std::uint32_t p, const ColorTransform& cx) {
    const int a = static_cast<int>(p >> 24);
    if (a == 0 && cx.aAdd <= 0) return 0;
    Rgba c{0, 0, 0, static_cast<std::uint8_t>(a)};
    if (a > 0) {
        c.r = static_cast<std::uint8_t>(std::min<int>(255, ((p >> 16) & 0xFF) * 255 / a));
        c.g = static_cast<std::uint8_t>(std::min<int>(255, ((p >> 8) & 0xFF) * 255 / a));
        c.b = static_cast<std::uint8_t>(std::min<int>(255, (p & 0xFF) * 255 / a));
    }
    return Premultiply(cx.Apply(c));
}

// Gradient matrices flattened to a line (a linear gradient stored with no height, say) would
// have no inverse; a vanishing thickness keeps the gradient's colours along the line and pads
// everything else, as the limit of ever thinner gradients does.
Matrix Regularized(Matrix m) {
    constexpr double kThin = 1e-6;
    if (std::fabs(m.a * m.d - m.b * m.c) >= kThin * kThin) return m;
    if (std::fabs(m.a) + std::fabs(m.b) < kThin) m.a = kThin;
    if (std::fabs(m.c) + std::fabs(m.d) < kThin) m.d = kThin;
    if (std::fabs(m.a * m.d - m.b * m.c) < kThin * kThin) {
        m.a += kThin;
        m.d += kThin;
    }
    return m;
}

// The gradient square's placement in the shape. Smoothed, the reference player draws repeating
// and reflected gradients with their offset shortened by 1/256: a circle centred on (445, 245)
// is drawn around (443.26, 244.04), its radius unchanged.
Matrix GradientPlacement(const FillStyle& style, RenderQuality quality) {
    Matrix m = Regularized(style.matrix);
    if (quality != RenderQuality::Low && style.gradient.spread != Gradient::Spread::Pad) {
        constexpr double kShortened = 255.0 / 256;
        m.tx *= kShortened;
        m.ty *= kShortened;
    }
    return m;
}

}  // namespace

std::uint32_t Premultiply(Rgba c) {
    auto mul = [&](int v) { return (v * c.a + 127) / 255; };
    return Pack(c.a, mul(c.r), mul(c.g), mul(c.b));
}

bool Invert(const Matrix& m, Matrix& inverse) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || det == 0) return false;
    Matrix r;
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    r.tx = (m.c * m.ty - m.d * m.tx) / det;
    r.ty = (m.b * m.tx - m.a * m.ty) / det;
    for (double v : {r.a, r.b, r.c, r.d, r.tx, r.ty}) {
        if (!std::isfinite(v)) return false;
    }
    inverse = r;
    return true;
}

void Paint::Setup(const FillStyle& style, const Matrix& shapeToDevice, const ColorTransform& cx,
                  RenderQuality quality, bool mask) {
    kind_ = Kind::None;
    if (mask) {
        kind_ = Kind::Solid;
        color_ = 0xFFFFFFFFu;
        return;
    }
    switch (style.type) {
        case FillStyle::Type::Solid:
            kind_ = Kind::Solid;
            color_ = Premultiply(cx.Apply(style.color));
            return;
        case FillStyle::Type::Linear:
        case FillStyle::Type::Radial:
        case FillStyle::Type::Focal:
            if (style.gradient.stops.empty()) return;
            if (!Invert(shapeToDevice * GradientPlacement(style, quality), inverse_)) return;
            kind_ = style.type == FillStyle::Type::Linear   ? Kind::Linear
                    : style.type == FillStyle::Type::Radial ? Kind::Radial
                                                            : Kind::Focal;
            // The reference player takes a gradient's colour at the pixel's centre when it does
            // not anti-alias, and at the pixel's top-left corner when it does.
            gradientSample_ = quality == RenderQuality::Low ? 0.5 : 0.0;
            spread_ = style.gradient.spread;
            // The reference player keeps the focal point in 8.8 fixed point, whatever gave it
            // (a script's 0.9 is 230 / 256).
            focal_ = std::trunc(style.gradient.focalPoint * 256) / 256;
            BuildRamp(style.gradient, cx, quality);
            return;
        case FillStyle::Type::Bitmap: {
            const auto* bitmap = dynamic_cast<const BitmapCharacter*>(style.bitmap.get());
            image_ = style.pixels ? style.pixels : bitmap ? bitmap->Image() : nullptr;
            if (!image_ || image_->width <= 0 || image_->height <= 0) return;
            if (!Invert(shapeToDevice * style.matrix, inverse_)) return;
            kind_ = Kind::Bitmap;
            repeating_ = style.repeating;
            smoothed_ = style.smoothed && quality >= RenderQuality::High;
            transformPixels_ = !cx.IsIdentity();
            cx_ = cx;
            return;
        }
    }
}

void Paint::BuildRamp(const Gradient& gradient, const ColorTransform& cx, RenderQuality quality) {
    const bool linear = gradient.linearRgb;
    const bool aliased = quality == RenderQuality::Low;
    // Linear-light gradients mix their stops in linear light, 8 bits a channel, and each ramp
    // entry is brought back to sRGB.
    auto channels = [&](Rgba c) {
        c = cx.Apply(c);
        if (linear) {
            c = {LinearByte(c.r), LinearByte(c.g), LinearByte(c.b), c.a};
        }
        return c;
    };
    ForEachEntry(gradient.stops,
                 [&](int i, const GradientStop& lo, const GradientStop& hi, double f) {
                     const Rgba a = channels(lo.color);
                     const Rgba b = channels(hi.color);
                     // Cut down, not rounded, as the reference player's ramps are.
                     auto mix = [&](std::uint8_t x, std::uint8_t y) {
                         return static_cast<std::uint8_t>(std::floor(x + (y - x) * f));
                     };
                     Rgba c = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
                     if (linear) {
                         // A translucent entry is weighted by its alpha in linear light before it
                         // goes back to sRGB, and again when premultiplied: the reference player
                         // applies it twice.
                         auto dim = [&](std::uint8_t v) {
                             return static_cast<std::uint8_t>((v * c.a + 127) / 255);
                         };
                         c = {SrgbByte(dim(c.r), aliased), SrgbByte(dim(c.g), aliased),
                              SrgbByte(dim(c.b), aliased), c.a};
                     }
                     ramp_[i] = Premultiply(c);
                 });
    // Smoothed, a linear-light ramp is read at its nearest entry; aliased, it is mixed between
    // entries kept unrounded in linear light.
    nearestEntry_ = linear && !aliased;
    mixLinear_ = linear && aliased;
    if (mixLinear_) BuildLinearRamp(gradient, cx);
}

// Each entry mixed from the stops' 8-bit linear-light channels without rounding.
void Paint::BuildLinearRamp(const Gradient& gradient, const ColorTransform& cx) {
    auto channels = [&](Rgba c) -> std::array<float, 4> {
        c = cx.Apply(c);
        return {static_cast<float>(LinearByte(c.r)), static_cast<float>(LinearByte(c.g)),
                static_cast<float>(LinearByte(c.b)), static_cast<float>(c.a)};
    };
    ForEachEntry(gradient.stops,
                 [&](int i, const GradientStop& lo, const GradientStop& hi, double f) {
                     const auto a = channels(lo.color), b = channels(hi.color);
                     for (int k = 0; k < 4; ++k)
                         linearRamp_[i][k] = static_cast<float>(a[k] + (b[k] - a[k]) * f);
                 });
}

// Two entries of the unrounded linear-light ramp mixed f / 256 of the way, weighted by their
// alpha there as whole entries are, and brought back to sRGB rounded, looked up in 1/256 steps
// of linear light.
std::uint32_t Paint::MixLinearEntries(int index, std::uint32_t f) const {
    static const auto table = [] {
        std::vector<std::uint8_t> t(255 * 256 + 1);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<std::uint8_t>(std::lround(FromLinear(i / (255.0 * 256))));
        return t;
    }();
    const auto& lo = linearRamp_[index];
    const auto& hi = linearRamp_[std::min(index + 1, 255)];
    const float w = f / 256.0f;
    const auto alpha = static_cast<std::uint8_t>(std::lround(lo[3] + (hi[3] - lo[3]) * w));
    auto channel = [&](int k) {
        const double v = (lo[k] + (hi[k] - lo[k]) * w) * alpha / 255;
        return table[static_cast<std::size_t>(std::lround(std::clamp(v, 0.0, 255.0) * 256))];
    };
    return Premultiply({channel(0), channel(1), channel(2), alpha});
}

void Paint::Shade(int y, int x0, int n, std::uint32_t* out) const {
    const double px = x0 + 0.5;
    const double py = y + 0.5;
    switch (kind_) {
        case Kind::None:
            std::fill(out, out + n, 0u);
            return;
        case Kind::Solid:
            std::fill(out, out + n, color_);
            return;
        case Kind::Linear:
        case Kind::Radial:
        case Kind::Focal:
            ShadeGradient(inverse_.MapX(x0 + gradientSample_, y + gradientSample_),
                          inverse_.MapY(x0 + gradientSample_, y + gradientSample_), n, out);
            return;
        case Kind::Bitmap:
            ShadeBitmap(inverse_.MapX(px, py), inverse_.MapY(px, py), n, out);
            return;
    }
}

// The ramp's 256 entries are taken as the centres of 256 equal cells of 0..1, and colours
// between two centres are mixed from the two entries, to 1/256.
std::uint32_t Paint::RampAt(double t) const {
    if (nearestEntry_) return ramp_[static_cast<int>(std::min(t, 1.0) * 255 + 0.5)];
    const double position = std::clamp(t * 256 - 0.5, 0.0, 255.0);
    const int fixed = static_cast<int>(position * 256);
    const int index = fixed >> 8;
    const std::uint32_t f = static_cast<std::uint32_t>(fixed & 0xFF);
    if (mixLinear_) return MixLinearEntries(std::min(index, 255), index >= 255 ? 0 : f);
    if (f == 0 || index >= 255) return ramp_[std::min(index, 255)];
    const std::uint32_t lo = ramp_[index], hi = ramp_[index + 1];
    const std::uint32_t rbLo = lo & 0x00FF00FFu, agLo = (lo >> 8) & 0x00FF00FFu;
    const std::uint32_t rbHi = hi & 0x00FF00FFu, agHi = (hi >> 8) & 0x00FF00FFu;
    const std::uint32_t rb = ((rbLo * (256 - f) + rbHi * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((agLo * (256 - f) + agHi * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

void Paint::ShadeGradient(double gx, double gy, int n, std::uint32_t* out) const {
    const double fx = focal_ * kGradientHalf;
    for (int i = 0; i < n; ++i, gx += inverse_.a, gy += inverse_.b) {
        double t = 0;
        if (kind_ == Kind::Linear) {
            t = (gx + kGradientHalf) / (2 * kGradientHalf);
        } else if (kind_ == Kind::Radial) {
            t = std::sqrt(gx * gx + gy * gy) / kGradientHalf;
        } else {
            // Distance from the focal point relative to the distance from the focal point to
            // the circle along the same ray.
            const double dx = gx - fx, dy = gy;
            const double dd = dx * dx + dy * dy;
            if (dd <= 0) {
                t = 0;
            } else {
                const double fd = fx * dx;
                const double disc = fd * fd - dd * (fx * fx - kGradientHalf * kGradientHalf);
                const double s = (-fd + std::sqrt(std::max(disc, 0.0))) / dd;
                t = s > 0 ? 1 / s : 1;
            }
        }
        t = ApplySpread(t, spread_);
        if (!(t >= 0.0)) t = 0.0;  // NaN from points at infinity in a near-flat gradient
        out[i] = RampAt(t);
    }
}

std::uint32_t Paint::Texel(int x, int y) const {
    const int w = image_->width, h = image_->height;
    if (repeating_) {
        x %= w;
        y %= h;
        if (x < 0) x += w;
        if (y < 0) y += h;
    } else {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
    }
    return Fetch(image_->pixels.data() + static_cast<std::size_t>(y) * image_->stride + x * 4);
}

void Paint::ShadeBitmap(double u, double v, int n, std::uint32_t* out) const {
    constexpr double kLimit = 1 << 28;  // keeps the integer conversion defined
    for (int i = 0; i < n; ++i, u += inverse_.a, v += inverse_.b) {
        const double cu = std::isfinite(u) ? std::clamp(u, -kLimit, kLimit) : 0.0;
        const double cv = std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0.0;
        std::uint32_t p;
        if (!smoothed_) {
            p = Texel(static_cast<int>(std::floor(cu)), static_cast<int>(std::floor(cv)));
        } else {
            const double su = cu - 0.5, sv = cv - 0.5;
            const int x = static_cast<int>(std::floor(su));
            const int y = static_cast<int>(std::floor(sv));
            const int fx = static_cast<int>((su - x) * 256);
            const int fy = static_cast<int>((sv - y) * 256);
            std::uint32_t t00, t10, t01, t11;
            if (x >= 0 && y >= 0 && x + 1 < image_->width && y + 1 < image_->height) {
                // Inside the image: no wrapping or clamping needed.
                const std::uint8_t* row =
                    image_->pixels.data() + static_cast<std::size_t>(y) * image_->stride + x * 4;
                t00 = Fetch(row);
                t10 = Fetch(row + 4);
                t01 = Fetch(row + image_->stride);
                t11 = Fetch(row + image_->stride + 4);
            } else {
                t00 = Texel(x, y);
                t10 = Texel(x + 1, y);
                t01 = Texel(x, y + 1);
                t11 = Texel(x + 1, y + 1);
            }
            p = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int c00 = (t00 >> shift) & 0xFF, c10 = (t10 >> shift) & 0xFF;
                const int c01 = (t01 >> shift) & 0xFF, c11 = (t11 >> shift) & 0xFF;
                const int top = c00 * (256 - fx) + c10 * fx;
                const int bottom = c01 * (256 - fx) + c11 * fx;
                const int c = (top * (256 - fy) + bottom * fy + 32768) >> 16;
                p |= static_cast<std::uint32_t>(c) << shift;
            }
        }
        out[i] = transformPixels_ ? TransformPremultiplied(p, cx_) : p;
    }
}

}  // namespace swf
