/*
 * Applies one filter in place to a premultiplied ARGB buffer. Blur goes straight to BlurPixels.
 * Shadows, glows and bevels copy the alpha into a pooled byte plane, shifted or inverted as
 * needed, and blur it. Each blurred value then maps to an effect colour, which Combine merges with
 * the object's pixel. Colour matrix and convolution work on unpremultiplied colour and premultiply
 * again. FilterReach gives the margin each side, from the same scaled blur and shift.
 */
#include "swf/render/filters/FilterEffects.h"

#include <algorithm>
#include <cmath>

#include "swf/render/PixelMath.h"
#include "swf/render/filters/BoxBlur.h"

namespace swf {

namespace {

struct Offset {
    int dx = 0, dy = 0;
};

// A blur amount in output pixels. A blur of one pixel leaves the picture as it is at any scale,
// so only the part beyond it follows the stage's scaling.
double ScaledBlur(double blur, double scale) {
    // Example: blur 5 at scale 2 gives (5 - 1) * 2 + 1 = 9 output pixels.
    return blur <= 1 ? blur : (blur - 1) * scale + 1;
}

double BlurX(const FilterParams& f, FilterScale scale) {
    return ScaledBlur(f.blurX, scale.x);
}

double BlurY(const FilterParams& f, FilterScale scale) {
    return ScaledBlur(f.blurY, scale.y);
}

// The shift of a shadow or bevel, in output pixels.
Offset ShiftOf(const FilterParams& f, FilterScale scale) {
    // The angle is in radians, and each axis uses its own scale. Example: angle 0, distance 4,
    // scale 1 gives a shift of (4, 0).
    return {static_cast<int>(std::lround(std::cos(f.angle) * f.distance * scale.x)),
            static_cast<int>(std::lround(std::sin(f.angle) * f.distance * scale.y))};
}

std::uint32_t PremultipliedColor(Rgba c, std::uint32_t alpha) {
    // The colour's own alpha times the extra alpha. Each colour channel is then premultiplied by
    // that result.
    const std::uint32_t a = MulDiv255(c.a, alpha);
    return (a << 24) | (MulDiv255(c.r, a) << 16) | (MulDiv255(c.g, a) << 8) | MulDiv255(c.b, a);
}

// Every channel of p times factor / 255.
std::uint32_t Scale255(std::uint32_t p, std::uint32_t factor) {
    // Full factor is the identity, so the per-byte multiply is skipped.
    if (factor == 255) return p;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= MulDiv255((p >> shift) & 0xFF, factor) << shift;
    return out;
}

// a + b channel by channel; rounding may carry a sum one past its alpha, which is held back.
std::uint32_t AddClamped(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t alpha = std::min<std::uint32_t>((a >> 24) + (b >> 24), 255);
    std::uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        out |= std::min(sum, alpha) << shift;
    }
    return out;
}

std::uint32_t ApplyStrength(std::uint32_t value, double strength) {
    // Example: 100 at strength 1.5 gives 150. Any product over 255 is held at 255.
    return static_cast<std::uint32_t>(std::clamp(value * strength, 0.0, 255.0) + 0.5);
}

// Inner puts the effect inside the object, Outer puts it under the object, and OnTop puts it over
// the object.
enum class Placement { Inner, Outer, OnTop };

// Puts an effect (premultiplied) together with the object's own pixel.
std::uint32_t Combine(std::uint32_t effect, std::uint32_t source, Placement where, bool knockout,
                      bool showSource) {
    const std::uint32_t sa = source >> 24;
    if (where == Placement::Inner) {
        // Atop the object: its alpha stays, the effect covers its colour by the effect's own
        // alpha, however transparent the object is there.
        const std::uint32_t ea = effect >> 24;
        // Scaling by the object's alpha confines an inner effect to where the object is.
        effect = Scale255(effect, sa);
        if (knockout || !showSource) return effect;
        // The object's own colour shows through by one minus the effect's alpha.
        return AddClamped(effect, Scale255(source, 255 - ea));
    }
    // Knockout keeps the effect only where the object is not, cutting out the object itself.
    if (knockout) return Scale255(effect, 255 - sa);
    if (!showSource) return effect;
    // An outer effect goes beneath the object. An on-top effect goes over it.
    if (where == Placement::Outer) return Over(source, effect);
    return Over(effect, source);
}

void ExtractAlpha(const FilterImage& img, std::uint8_t* plane, Offset shift, bool invert) {
    for (int y = 0; y < img.height; ++y) {
        // Reads the source pixel shifted back by the offset. Pixels shifted in from outside count
        // as alpha 0, or 255 when inverted.
        const int sy = y - shift.dy;
        for (int x = 0; x < img.width; ++x) {
            const int sx = x - shift.dx;
            std::uint32_t a = 0;
            if (sx >= 0 && sy >= 0 && sx < img.width && sy < img.height) {
                a = img.pixels[static_cast<std::size_t>(sy) * img.width + sx] >> 24;
            }
            plane[static_cast<std::size_t>(y) * img.width + x] =
                static_cast<std::uint8_t>(invert ? 255 - a : a);
        }
    }
}

void ApplyGlow(const FilterParams& f, FilterScale scale, FilterImage img, PixelPool& pool) {
    const Offset shift = f.kind == FilterKind::DropShadow ? ShiftOf(f, scale) : Offset{};
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    auto lease = pool.TakeBytes(count);
    std::uint8_t* plane = lease.Bytes();
    // The inner glow blurs inverted alpha, so the area outside the object spreads in from its
    // edges.
    ExtractAlpha(img, plane, shift, f.inner);
    BlurAlpha(plane, img.width, img.height, BlurX(f, scale), BlurY(f, scale), f.passes, pool);
    const Placement where = f.inner ? Placement::Inner : Placement::Outer;
    // The gradient applies only with a full 256-entry ramp. Otherwise the plain colour is used.
    const bool gradient = f.kind == FilterKind::GradientGlow && f.ramp.size() == 256;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = ApplyStrength(plane[i], f.strength);
        const std::uint32_t effect =
            gradient ? PremultipliedColor(f.ramp[a], 255) : PremultipliedColor(f.color, a);
        img.pixels[i] = Combine(effect, img.pixels[i], where, f.knockout, f.compositeSource);
    }
}

void ApplyBevel(const FilterParams& f, FilterScale scale, FilterImage img, PixelPool& pool) {
    const Offset shift = ShiftOf(f, scale);
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    auto lease = pool.TakeBytes(count);
    std::uint8_t* plane = lease.Bytes();
    // Bevels blur unshifted alpha. The shift is applied when the plane is sampled below.
    ExtractAlpha(img, plane, {}, false);
    BlurAlpha(plane, img.width, img.height, BlurX(f, scale), BlurY(f, scale), f.passes, pool);
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
        return plane[static_cast<std::size_t>(y) * img.width + x];
    };
    const Placement where =
        f.onTop ? Placement::OnTop : (f.inner ? Placement::Inner : Placement::Outer);
    const bool gradient = f.kind == FilterKind::GradientBevel && f.ramp.size() == 256;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Lit where the object lies towards the light's far side, shaded where it lies
            // towards the light.
            const int lit = at(x + shift.dx, y + shift.dy) - at(x - shift.dx, y - shift.dy);
            const double v = std::clamp(lit * f.strength, -255.0, 255.0);
            std::uint32_t effect;
            if (gradient) {
                // Maps v from 255..-255 onto ramp indices 0..255. Example: v 255 gives 0, v 0
                // gives lround(127.5) = 128, and v -255 gives 255.
                const int index = std::clamp(static_cast<int>(std::lround((255 - v) / 2)), 0, 255);
                effect = PremultipliedColor(f.ramp[index], 255);
            } else {
                const auto amount = static_cast<std::uint32_t>(std::lround(std::fabs(v)));
                // Positive values draw the highlight and negative values draw the shadow colour,
                // each at |v|.
                effect = v > 0 ? PremultipliedColor(f.highlight, amount)
                               : PremultipliedColor(f.color, amount);
            }
            std::uint32_t& p = img.pixels[static_cast<std::size_t>(y) * img.width + x];
            p = Combine(effect, p, where, f.knockout, f.compositeSource);
        }
    }
}

struct Straight {
    double r = 0, g = 0, b = 0, a = 0;
};

Straight Unpremultiply(std::uint32_t p) {
    const double a = p >> 24;
    // A fully transparent pixel has no colour to recover and becomes all zeros.
    if (a == 0) return {};
    // Example: alpha 128 with red 64 gives 64 * 255 / 128 = 127.5.
    const double k = 255.0 / a;
    return {((p >> 16) & 0xFF) * k, ((p >> 8) & 0xFF) * k, (p & 0xFF) * k, a};
}

std::uint32_t Premultiply(const Straight& c) {
    auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    // Alpha is rounded and clamped first, and the colour channels are premultiplied by that byte.
    const std::uint32_t a = byte(c.a);
    return (a << 24) | (MulDiv255(byte(c.r), a) << 16) | (MulDiv255(byte(c.g), a) << 8) |
           MulDiv255(byte(c.b), a);
}

void ApplyColorMatrix(const FilterParams& f, FilterImage img) {
    const auto& m = f.matrix;
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    // Every fully transparent pixel maps to the matrix's offset column alone. It is worked out
    // once for all of them.
    const std::uint32_t transparentOut =
        Premultiply({m[4], m[9], m[14], std::clamp(static_cast<double>(m[19]), 0.0, 255.0)});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = img.pixels[i];
        if (p == 0) {
            img.pixels[i] = transparentOut;
            continue;
        }
        const Straight c = Unpremultiply(p);
        auto row = [&](int k) {
            // Row k holds four channel weights and an offset, on the 0..255 scale.
            return m[k] * c.r + m[k + 1] * c.g + m[k + 2] * c.b + m[k + 3] * c.a + m[k + 4];
        };
        img.pixels[i] = Premultiply({row(0), row(5), row(10), row(15)});
    }
}

void ApplyConvolution(const FilterParams& f, FilterImage img, PixelPool& pool) {
    // A kernel with no columns or rows leaves the image unchanged.
    if (f.matrixX <= 0 || f.matrixY <= 0) return;
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    auto lease = pool.Take(count);
    std::uint32_t* src = lease.Words();
    // Each output pixel must read unfiltered neighbours, so the source is copied first.
    std::copy(img.pixels, img.pixels + count, src);
    // A zero divisor is treated as 1.
    const double divisor = f.divisor == 0 ? 1.0 : f.divisor;
    const Straight outside{
        static_cast<double>(f.defaultColor.r), static_cast<double>(f.defaultColor.g),
        static_cast<double>(f.defaultColor.b), static_cast<double>(f.defaultColor.a)};
    // Example: a 3-wide kernel has half 1, so offsets run -1..1. A 4-wide kernel runs -2..1.
    const int halfX = f.matrixX / 2, halfY = f.matrixY / 2;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Straight sum;
            for (int j = 0; j < f.matrixY; ++j) {
                for (int i = 0; i < f.matrixX; ++i) {
                    int sx = x + i - halfX, sy = y + j - halfY;
                    Straight c = outside;
                    // With clamp, edge pixels repeat. Without it, samples outside use defaultColor
                    // as straight colour.
                    if (f.clamp) {
                        sx = std::clamp(sx, 0, img.width - 1);
                        sy = std::clamp(sy, 0, img.height - 1);
                    }
                    if (sx >= 0 && sy >= 0 && sx < img.width && sy < img.height) {
                        c = Unpremultiply(src[static_cast<std::size_t>(sy) * img.width + sx]);
                    }
                    const double k = f.kernel[static_cast<std::size_t>(j) * f.matrixX + i];
                    sum.r += k * c.r;
                    sum.g += k * c.g;
                    sum.b += k * c.b;
                    sum.a += k * c.a;
                }
            }
            const std::size_t at = static_cast<std::size_t>(y) * img.width + x;
            Straight out{sum.r / divisor + f.bias, sum.g / divisor + f.bias,
                         sum.b / divisor + f.bias, sum.a / divisor + f.bias};
            // The source pixel's alpha replaces the convolved one.
            if (f.preserveAlpha) out.a = src[at] >> 24;
            img.pixels[at] = Premultiply(out);
        }
    }
}

}  // namespace

Margins FilterReach(const FilterParams& f, FilterScale scale) {
    switch (f.kind) {
        case FilterKind::ColorMatrix:
            // A colour matrix never moves pixels, so it needs no margin.
            return {};
        case FilterKind::Convolution:
            // A convolution reaches half the kernel's width and height past each side.
            return {f.matrixX / 2, f.matrixY / 2, f.matrixX / 2, f.matrixY / 2};
        default:
            break;
    }
    const int rx = BlurReach(BlurX(f, scale), f.passes);
    const int ry = BlurReach(BlurY(f, scale), f.passes);
    Margins m{rx, ry, rx, ry};
    if (f.kind == FilterKind::DropShadow || f.kind == FilterKind::Bevel ||
        f.kind == FilterKind::GradientBevel) {
        const Offset s = ShiftOf(f, scale);
        const bool both = f.kind != FilterKind::DropShadow;
        // A shadow grows only on the side it is shifted towards, while bevels sample both ways.
        // Example: dx 3 adds 3 on the right only for a shadow, but 3 on both sides for a bevel.
        m.right += std::max(s.dx, both ? -s.dx : 0);
        m.left += std::max(-s.dx, both ? s.dx : 0);
        m.bottom += std::max(s.dy, both ? -s.dy : 0);
        m.top += std::max(-s.dy, both ? s.dy : 0);
    }
    return m;
}

void ApplyFilter(const FilterParams& f, FilterScale scale, FilterImage image, PixelPool& pool) {
    // A null or empty buffer is left alone.
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    switch (f.kind) {
        case FilterKind::Blur:
            BlurPixels(image.pixels, image.width, image.height, image.width, BlurX(f, scale),
                       BlurY(f, scale), f.passes, pool);
            break;
        case FilterKind::DropShadow:
        case FilterKind::Glow:
        case FilterKind::GradientGlow:
            ApplyGlow(f, scale, image, pool);
            break;
        case FilterKind::Bevel:
        case FilterKind::GradientBevel:
            ApplyBevel(f, scale, image, pool);
            break;
        case FilterKind::ColorMatrix:
            ApplyColorMatrix(f, image);
            break;
        case FilterKind::Convolution:
            ApplyConvolution(f, image, pool);
            break;
    }
}

}  // namespace swf
