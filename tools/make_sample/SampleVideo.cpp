#include "SampleVideo.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "support/SwfVideoBuilder.h"

namespace tesmarin::sample {

namespace {

constexpr int kWidth = 80, kHeight = 60;
constexpr int kBlock = 32;
constexpr int kClipFrames = 24;
constexpr int kKeyInterval = 12;  // a frame with every block in it, so seeking stays short
constexpr std::uint8_t kScreenVideo = 3;

// Blue-green rows getting lighter downwards, and an orange ball going round an ellipse.
void FramePixels(int frame, std::vector<std::uint8_t>& bgr) {
    const double angle = 2 * std::numbers::pi * frame / kClipFrames;
    const double ballX = kWidth / 2.0 + 24 * std::cos(angle);
    const double ballY = kHeight / 2.0 + 16 * std::sin(angle);
    bgr.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            const double dx = x + 0.5 - ballX, dy = y + 0.5 - ballY;
            if (dx * dx + dy * dy < 81) {
                p[0] = 40, p[1] = 140, p[2] = 250;
            } else {
                p[0] = static_cast<std::uint8_t>(120 + y);
                p[1] = static_cast<std::uint8_t>(80 + y);
                p[2] = 30;
            }
        }
    }
}

// Screen video: the block and picture sizes, then the blocks from the bottom-left, each the
// zlib-compressed B, G, R rows of its part of the picture, bottom row first. A block left
// empty keeps what the frame before showed there.
test::Bytes EncodeFrame(const std::vector<std::uint8_t>& bgr,
                        const std::vector<std::uint8_t>* before) {
    test::BitWriter w;
    w.UB(kBlock / 16 - 1, 4);
    w.UB(kWidth, 12);
    w.UB(kBlock / 16 - 1, 4);
    w.UB(kHeight, 12);
    // Rows counted from the bottom of the picture.
    for (int bottom = 0; bottom < kHeight; bottom += kBlock) {
        for (int left = 0; left < kWidth; left += kBlock) {
            test::Bytes block;
            bool changed = before == nullptr;
            for (int row = bottom; row < std::min(kHeight, bottom + kBlock); ++row) {
                const int y = kHeight - 1 - row;
                for (int x = left; x < std::min(kWidth, left + kBlock); ++x) {
                    for (int c = 0; c < 3; ++c) {
                        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3 +
                                               static_cast<std::size_t>(c);
                        block.push_back(bgr[at]);
                        changed = changed || (*before)[at] != bgr[at];
                    }
                }
            }
            if (!changed) {
                w.U8(0);
                w.U8(0);
                continue;
            }
            const test::Bytes packed = test::Deflate(block);
            w.U8(static_cast<std::uint8_t>(packed.size() >> 8));
            w.U8(static_cast<std::uint8_t>(packed.size()));
            w.Append(packed);
        }
    }
    return w.Take();
}

}  // namespace

void DefineVideo(test::TagList& movie, std::uint16_t id) {
    movie.Tag(test::kDefineVideoStreamTag,
              test::DefineVideoStreamBody(id, kClipFrames, kWidth, kHeight, 1, true, kScreenVideo));
    std::vector<std::uint8_t> previous, pixels;
    for (int frame = 0; frame < kClipFrames; ++frame) {
        FramePixels(frame, pixels);
        const bool key = frame % kKeyInterval == 0;
        movie.Tag(test::kVideoFrameTag,
                  test::VideoFrameBody(id, static_cast<std::uint16_t>(frame),
                                       EncodeFrame(pixels, key ? nullptr : &previous)),
                  true);
        previous = pixels;
    }
}

void PlaceVideo(test::TagList& movie, std::uint16_t id, std::uint16_t depth, int frame) {
    test::Placement p;
    p.depth = depth;
    if (frame == 0) {
        p.character = id;
        // Twice its size, in the lower right corner.
        p.matrix = test::Transform{2, 0, 0, 2, 370 * 20, 270 * 20};
    }
    p.move = frame != 0;
    p.ratio = static_cast<std::uint16_t>(frame % kClipFrames);
    movie.PlaceObject2(p);
}

}  // namespace tesmarin::sample
