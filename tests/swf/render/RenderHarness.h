// Builds characters from encoded tag bodies, places them and renders frames into memory, so
// that tests read back pixels without a movie reader.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/SwfBuilder.h"
#include "swf/BitmapTags.h"
#include "swf/DisplayTree.h"
#include "swf/VectorTags.h"
#include "swf/render/Renderer.h"

namespace tesmarin::test {

// Pixels that Render fills and tests read back; width and height must match the size of bgra for
// At to index correctly.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // 4 bytes per pixel, top-down

    // Reads pixel (x, y) from its four bytes in blue, green, red, alpha order and returns them as
    // red, green, blue, alpha. For a 120-pixel-wide image, (10, 10) starts at byte (10 * 120 + 10)
    // * 4 = 4840.
    swf::Rgba At(int x, int y) const {
        const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[2], p[1], p[0], p[3]};
    }
};

class Scene {
  public:
    Scene() {
        ctx_.version = 10;
        // Resolves ids against this Scene's own dictionary, so a tag parsed later can refer to
        // characters defined before it. An unknown id gives null.
        ctx_.lookup = [this](std::uint16_t id) -> swf::CharacterPtr {
            auto it = dictionary_.find(id);
            return it == dictionary_.end() ? nullptr : it->second;
        };
    }

    // Parses a tag body and keeps the character under its id.
    swf::CharacterPtr Define(std::uint16_t code, const Bytes& body) {
        swf::BitReader reader(body);
        swf::CharacterPtr c = swf::ParseVectorTag(code, reader, ctx_);
        // Null results are not stored; a second character with the same id replaces the first.
        if (c) dictionary_[c->Id()] = c;
        return c;
    }
    void Add(swf::CharacterPtr c) { dictionary_[c->Id()] = std::move(c); }
    swf::CharacterPtr DefineBitmap(std::uint16_t code, const Bytes& body) {
        swf::BitReader reader(body);
        swf::CharacterPtr c = swf::ParseBitmapTag(code, reader, nullptr);
        if (c) dictionary_[c->Id()] = c;
        return c;
    }

    swf::DisplayObject& Place(std::uint16_t depth, std::uint16_t id, swf::Matrix m = {},
                              swf::DisplayList* into = nullptr) {
        // The returned reference lets a test set fields such as ratio or clipDepth after placing.
        swf::DisplayObject& obj = (into ? *into : root)[depth];
        obj.depth = depth;
        // The id is looked up now, so the character must be defined before it is placed, or the
        // object is left with a null character.
        obj.character = ctx_.lookup(id);
        obj.matrix = m;
        return obj;
    }

    Image Render(int width, int height, swf::Rect stage,
                 swf::Rgba background = {255, 255, 255, 255},
                 swf::ScaleMode mode = swf::ScaleMode::ExactFit,
                 swf::RenderQuality quality = swf::RenderQuality::High) {
        Image image;
        image.width = width;
        image.height = height;
        // Starts from all-zero bytes with rows packed at width * 4, the stride handed to the
        // target.
        image.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
        swf::RenderTarget target{image.bgra.data(), width, height, width * 4,
                                 swf::PixelLayout::Bgra32};
        renderer_.Render(root, stage, background, target, mode, quality);
        return image;
    }

    swf::DisplayList root;

  private:
    swf::MovieContext ctx_;
    std::map<std::uint16_t, swf::CharacterPtr> dictionary_;
    swf::Renderer renderer_;
};

// Each channel within tolerance.
inline ::testing::AssertionResult ColorNear(swf::Rgba actual, swf::Rgba expected, int tolerance) {
    // A difference equal to the tolerance still passes, so tolerance 0 demands an exact match on
    // all four channels.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a)) {
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
               << int(actual.a) << ") expected (" << int(expected.r) << "," << int(expected.g)
               << "," << int(expected.b) << "," << int(expected.a) << ")";
    }
    return ::testing::AssertionSuccess();
}

// An opaque grey of level `v` on every channel.
inline swf::Rgba Grey(int v) {
    // Levels outside 0 to 255 wrap when cast to a byte.
    const auto c = static_cast<std::uint8_t>(v);
    return {c, c, c, 255};
}

inline swf::Matrix Translate(double x, double y) {
    return {1, 0, 0, 1, x, y};
}

}  // namespace tesmarin::test
