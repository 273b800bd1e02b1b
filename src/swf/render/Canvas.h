// A premultiplied ARGB32 pixel buffer (cairo's layout) that the renderer draws into: the frame
// itself or a layer for masked content. The memory is kept when the canvas is reused, and the
// rows drawn into are tracked so that clearing and compositing a layer cost only what was drawn.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace swf {

class Canvas {
  public:
    Canvas() = default;
    ~Canvas() { ReleaseSurface(); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Sets the size and clears every pixel to transparent.
    void Reset(int width, int height) {
        if (width != width_ || height != height_) {
            ReleaseSurface();
            width_ = width;
            height_ = height;
            pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
        } else if (dirtyBottom_ > dirtyTop_) {
            std::fill(Row(dirtyTop_), Row(dirtyBottom_), 0u);
        }
        dirtyTop_ = dirtyBottom_ = 0;
    }

    // Records that rows top .. bottom - 1 may have been drawn into.
    void Touch(int top, int bottom) {
        top = std::clamp(top, 0, height_);
        bottom = std::clamp(bottom, 0, height_);
        if (bottom <= top) return;
        if (dirtyBottom_ <= dirtyTop_) {
            dirtyTop_ = top;
            dirtyBottom_ = bottom;
        } else {
            dirtyTop_ = std::min(dirtyTop_, top);
            dirtyBottom_ = std::max(dirtyBottom_, bottom);
        }
    }
    int DirtyTop() const { return dirtyTop_; }
    int DirtyBottom() const { return dirtyBottom_; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }

    // A cairo surface over the same pixels, made once per size.
    cairo_surface_t* Surface() {
        if (!surface_) {
            surface_ = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(pixels_.data()), CAIRO_FORMAT_ARGB32, width_,
                height_, width_ * 4);
        }
        return surface_;
    }
    // Call after writing pixels directly, before cairo draws again.
    void MarkDirty() {
        if (surface_) cairo_surface_mark_dirty(surface_);
    }

  private:
    void ReleaseSurface() {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }

    int width_ = 0;
    int height_ = 0;
    int dirtyTop_ = 0;
    int dirtyBottom_ = 0;
    std::vector<std::uint32_t> pixels_;
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace swf
