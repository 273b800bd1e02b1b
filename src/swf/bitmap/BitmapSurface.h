// Pixels a script makes and edits (BitmapData): premultiplied ARGB words, rows top-down, owned
// by the surface and bounded in size. Colours go in and out unpremultiplied with the rounding
// the reference uses, so that a colour with alpha reads back as the reference reports it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

class BitmapSurface {
  public:
    // Largest side and area any surface may have, whatever the movie's version allows.
    static constexpr int kMaxSide = 8191;
    static constexpr std::int64_t kMaxPixels = 16'777'215;

    // A surface filled with `argb` (unpremultiplied; opaque surfaces ignore its alpha), or
    // null when the size is out of bounds.
    static std::unique_ptr<BitmapSurface> Create(int width, int height, bool transparent,
                                                 std::uint32_t argb);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Transparent() const { return transparent_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Premultiplied pixel; (x, y) must be inside.
    std::uint32_t Raw(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    void SetRaw(int x, int y, std::uint32_t premultiplied) {
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)] =
            transparent_ ? premultiplied : premultiplied | 0xFF000000u;
    }
    // Stores the word as it is, even an alpha below 255 in an opaque surface (the reference's
    // threshold writes pixels that way).
    void SetWord(int x, int y, std::uint32_t word) {
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)] = word;
    }
    // Unpremultiplied colour; (x, y) must be inside. Opaque surfaces give their words as
    // stored.
    std::uint32_t Get(int x, int y) const {
        return transparent_ ? Unpremultiply(Raw(x, y)) : Raw(x, y);
    }
    // Stores an unpremultiplied colour; opaque surfaces drop its alpha.
    void Set(int x, int y, std::uint32_t argb) {
        SetRaw(x, y, Premultiply(transparent_ ? argb : argb | 0xFF000000u));
    }
    void Fill(int x, int y, int w, int h, std::uint32_t argb);
    std::unique_ptr<BitmapSurface> Clone() const;

    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

    static std::uint32_t Premultiply(std::uint32_t argb);
    static std::uint32_t Unpremultiply(std::uint32_t premultiplied);

  private:
    BitmapSurface(int width, int height, bool transparent)
        : width_(width),
          height_(height),
          transparent_(transparent),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

    int width_;
    int height_;
    bool transparent_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace swf
