// Pixel rules of embedded video checked against values read off the reference player's
// captures: its colour conversion (including where it rounds a half down and where up), the
// premultiplied colour of alpha video, and its deblocking filter across one block edge.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "swf/video/Deblocking.h"
#include "swf/video/VideoPicture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// AVFrame's size is not part of libavutil's interface: frames come from av_frame_alloc.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct Yuva {
    int y, u, v, a;
    std::array<int, 4> bgra;
};

// A 2 x 2 picture of one colour.
swf::DecodedImage Convert(const Yuva& c, bool withAlpha) {
    std::array<std::uint8_t, 4> luma{}, alpha{};
    luma.fill(static_cast<std::uint8_t>(c.y));
    alpha.fill(static_cast<std::uint8_t>(c.a));
    std::uint8_t cb = static_cast<std::uint8_t>(c.u), cr = static_cast<std::uint8_t>(c.v);
    FramePtr frame(av_frame_alloc());
    frame->width = frame->height = 2;
    frame->format = withAlpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
    frame->data[0] = luma.data();
    frame->linesize[0] = 2;
    frame->data[1] = &cb;
    frame->data[2] = &cr;
    frame->linesize[1] = frame->linesize[2] = 1;
    frame->data[3] = alpha.data();
    frame->linesize[3] = 2;
    swf::DecodedImage out;
    EXPECT_TRUE(swf::ConvertPicture(*frame, 2, 2, out));
    return out;
}

TEST(VideoPixels, ColourConversionRoundsAsTheReferencePlayer) {
    const std::vector<Yuva> opaque = {
        {16, 128, 128, 255, {0, 0, 0, 255}},
        {235, 128, 128, 255, {255, 255, 255, 255}},
        {57, 128, 128, 255, {48, 48, 48, 255}},
        // Exact values 249.500, 109.737 and 241.144: red rounds down.
        {159, 165, 180, 255, {241, 110, 249, 255}},
        // Exact green 143.504 and blue 229.501: both round up.
        {188, 165, 180, 255, {255, 144, 255, 255}},
        {149, 165, 168, 255, {230, 108, 219, 255}},
    };
    for (const Yuva& c : opaque) {
        const auto image = Convert(c, false);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(image.pixels[static_cast<std::size_t>(i)],
                      c.bgra[static_cast<std::size_t>(i)])
                << "Y " << c.y << " U " << c.u << " V " << c.v << " byte " << i;
        }
    }
}

TEST(VideoPixels, AlphaVideoColourIsPremultipliedAndKeptUnderItsAlpha) {
    const std::vector<Yuva> cases = {
        {231, 128, 128, 117, {117, 117, 117, 117}},  // 250 grey is brighter than its alpha
        {79, 128, 128, 85, {73, 73, 73, 85}},
        {16, 128, 128, 0, {0, 0, 0, 0}},
    };
    for (const Yuva& c : cases) {
        const auto image = Convert(c, true);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(image.pixels[static_cast<std::size_t>(i)],
                      c.bgra[static_cast<std::size_t>(i)])
                << "Y " << c.y << " A " << c.a << " byte " << i;
        }
    }
}

TEST(VideoPixels, RefusesPictureLayoutsTheCodecsDoNotMake) {
    std::array<std::uint8_t, 16> bytes{};
    FramePtr frame(av_frame_alloc());
    frame->width = frame->height = 2;
    frame->format = AV_PIX_FMT_NV12;
    frame->data[0] = frame->data[1] = bytes.data();
    frame->linesize[0] = frame->linesize[1] = 2;
    swf::DecodedImage out;
    EXPECT_FALSE(swf::ConvertPicture(*frame, 2, 2, out));
}

TEST(VideoPixels, DeblockingAcrossAVerticalEdge) {
    struct Case {
        int quantiser;
        std::array<std::uint8_t, 4> before, after;  // the pixels either side of x = 8
    };
    // Read off the reference player's picture of a stream with quantiser 22 (strength 9).
    const std::vector<Case> cases = {
        {22, {60, 60, 16, 16}, {59, 59, 17, 17}},  // a step near twice the strength: 1
        {22, {45, 45, 16, 16}, {41, 38, 23, 20}},     {22, {16, 16, 31, 31}, {18, 21, 26, 29}},
        {22, {16, 16, 200, 200}, {16, 16, 200, 200}},  // a real edge is kept
        {2, {16, 16, 20, 20}, {16, 17, 19, 20}},       // strength 1: the outer pair stays
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> row(16, c.before[0]);
        for (int x = 6; x < 10; ++x)
            row[static_cast<std::size_t>(x)] = c.before[static_cast<std::size_t>(x - 6)];
        for (int x = 10; x < 16; ++x) row[static_cast<std::size_t>(x)] = c.before[3];
        swf::DeblockPlane({row.data(), 16, 16, 1}, c.quantiser);
        for (int x = 6; x < 10; ++x) {
            EXPECT_EQ(row[static_cast<std::size_t>(x)], c.after[static_cast<std::size_t>(x - 6)])
                << "quantiser " << c.quantiser << " x " << x << " from " << int(c.before[0]) << "/"
                << int(c.before[3]);
        }
    }
}

}  // namespace
