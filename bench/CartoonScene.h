// The cartoon-like scene of the benchmarks: 200 curved paths with solid and gradient fills, 50
// of them stroked, all moving, on a 550 x 400 stage at 25 frames per second.
#pragma once

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "support/SwfBuilder.h"
#include "support/SwfVectorBuilder.h"

namespace bench::cartoon {

using namespace tesmarin::test;

constexpr int kWidth = 550;
constexpr int kHeight = 400;
constexpr double kPi = 3.14159265358979323846;
// Stage bounds in twips, 20 per pixel, so the 550 x 400 stage spans 11000 x 8000.
const TwipsRect kStage{0, kWidth * 20, 0, kHeight * 20};

struct Blob {
    std::vector<ShapeOp> ops;  // move then curves, absolute twips around (0, 0)
    int kind = 0;              // 0 solid, 1 linear, 2 radial
    Color color, color2, color3;
    double radius = 0;  // twips
    bool stroked = false;
    std::uint16_t lineWidth = 0;
    Color lineColor;
    double x = 0, y = 0;  // home position
};

inline Transform Motion(const Blob& b, int index, int frame) {
    const double phase = frame * 0.1 + index * 0.37;
    const double angle = 0.2 * std::sin(phase);
    return {std::cos(angle),
            std::sin(angle),
            -std::sin(angle),
            std::cos(angle),
            static_cast<std::int32_t>(b.x + 800 * std::sin(phase)),
            static_cast<std::int32_t>(b.y + 600 * std::cos(phase * 1.3))};
}

inline std::vector<Blob> MakeBlobs() {
    // A fixed seed gives the same 200 blobs on every call, so every movie built from them has the
    // same shapes.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    auto colour = [&] {
        return Color{static_cast<std::uint8_t>(u(rng) * 255),
                     static_cast<std::uint8_t>(u(rng) * 255),
                     static_cast<std::uint8_t>(u(rng) * 255), 255};
    };
    std::vector<Blob> blobs(200);
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        Blob& b = blobs[i];
        // A radius of 20 to 80 pixels, held in twips (400 to 1600).
        b.radius = (20 + u(rng) * 60) * 20;
        b.x = u(rng) * kWidth * 20;
        b.y = u(rng) * kHeight * 20;
        // Fill kinds cycle solid, linear, radial by index.
        b.kind = static_cast<int>(i % 3);
        b.color = colour();
        b.color2 = colour();
        b.color3 = colour();
        // Indices 0, 4, …, 196 are stroked, which makes 50 stroked blobs.
        b.stroked = i % 4 == 0;
        b.lineWidth = static_cast<std::uint16_t>(20 + u(rng) * 60);
        b.lineColor = colour();
        constexpr int kPoints = 8;
        std::vector<double> radii(kPoints);
        for (auto& r : radii) r = b.radius * (0.7 + 0.3 * u(rng));
        // Splits the circle into 16 steps: even steps are the 8 anchor points at their jittered
        // radius, odd steps are control points pushed out to 1.1 times the radius.
        auto point = [&](int k, double scale) {
            const double a = 2 * kPi * k / (2 * kPoints);
            return std::pair{static_cast<std::int32_t>(std::cos(a) * scale),
                             static_cast<std::int32_t>(std::sin(a) * scale)};
        };
        ShapeOp move;
        move.type = ShapeOp::Type::Move;
        std::tie(move.x, move.y) = point(0, radii[0]);
        // Fill style 1 is the single fill; line style 1 exists only for stroked blobs, so
        // unstroked outlines use 0.
        move.fill1 = 1;
        move.line = b.stroked ? 1 : 0;
        b.ops.push_back(move);
        for (int k = 0; k < kPoints; ++k) {
            ShapeOp curve;
            curve.type = ShapeOp::Type::Curve;
            std::tie(curve.cx, curve.cy) = point(2 * k + 1, b.radius * 1.1);
            // The last curve (k = 7) ends at step 16, a full turn, with radii[0], so the outline
            // closes exactly on the move point.
            std::tie(curve.x, curve.y) = point(2 * k + 2, radii[(k + 1) % kPoints]);
            b.ops.push_back(curve);
        }
    }
    return blobs;
}

inline Transform GradientMatrix(const Blob& b) {
    // Both branches give the same scale, radius / 16384. Example: a radius of 1000 twips gives s ≈
    // 0.061.
    const double s = b.kind == 1 ? 2 * b.radius / 32768 : b.radius / 16384;
    return {s, 0, 0, s, 0, 0};
}

// Defines, for each of the first `count` blobs i, shape 1 + 2i (the blob, solid) and sprite
// 2 + 2i holding it, for scenes that move blobs as clips.
inline void DefineBlobSprites(SwfBuilder& swf, const std::vector<Blob>& blobs, int count) {
    for (int i = 0; i < count; ++i) {
        const Blob& b = blobs[static_cast<std::size_t>(i)];
        // Bounds of 1.2 times the radius enclose the control points, which lie at 1.1 times the
        // radius.
        const auto r = static_cast<std::int32_t>(b.radius * 1.2);
        // Shapes take odd ids and their sprites the even id after them, so blob i's sprite is 2 +
        // 2i.
        const auto shape = static_cast<std::uint16_t>(1 + 2 * i);
        swf.Tag(32, DefineShapeRawBody(shape, 3, {-r, r, -r, r}, {SolidFill(b.color)}, {}, b.ops));
        TagList sprite;
        Placement inner;
        inner.depth = 1;
        inner.character = shape;
        sprite.PlaceObject2(inner);
        sprite.ShowFrame();
        sprite.End();
        swf.DefineSprite(static_cast<std::uint16_t>(shape + 1), 1, sprite);
    }
}

inline Bytes CartoonMovie(const std::vector<Blob>& blobs, int frames) {
    SwfBuilder swf(10, kStage, 25, frames);
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        const Blob& b = blobs[i];
        Bytes fill = b.kind == 0 ? SolidFill(b.color)
                                 : GradientFill(b.kind == 1 ? 0x10 : 0x12, GradientMatrix(b),
                                                {{0, b.color}, {128, b.color2}, {255, b.color3}});
        std::vector<Bytes> lines;
        if (b.stroked) lines.push_back(LineStyleBytes(b.lineWidth, b.lineColor, 3));
        const auto r = static_cast<std::int32_t>(b.radius * 1.2);
        // Blob i is character i + 1 and, below, is placed at depth i + 1.
        swf.Tag(32, DefineShapeRawBody(static_cast<std::uint16_t>(i + 1), 3, {-r, r, -r, r}, {fill},
                                       lines, b.ops));
    }
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < blobs.size(); ++i) {
            Placement p;
            p.depth = static_cast<std::uint16_t>(i + 1);
            // Only frame 0 names the character; later frames move the object already at that depth
            // to its new matrix.
            if (f == 0) p.character = static_cast<std::uint16_t>(i + 1);
            p.move = f > 0;
            p.matrix = Motion(blobs[i], static_cast<int>(i), f);
            swf.PlaceObject2(p);
        }
        swf.ShowFrame();
    }
    swf.End();
    return swf.Build();
}

}  // namespace bench::cartoon
