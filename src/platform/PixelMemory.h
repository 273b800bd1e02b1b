// Pixel memory recycled across bitmaps. A frame buffer touched for the first time costs about
// as much as rendering a third of a frame (page faults), and a conversion creates one bitmap per
// frame, so released blocks are kept and handed to the next bitmap of the same size.
#pragma once

#include <cstddef>
#include <cstdint>

class PixelMemory {
  public:
    PixelMemory() = default;
    // A zero-filled block of the given size, from the pool when one is free.
    explicit PixelMemory(std::size_t size);
    ~PixelMemory();
    PixelMemory(PixelMemory&& other) noexcept;
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // Blocks held by the pool right now, for tests and benchmarks.
    static std::size_t PooledBytes();

  private:
    void Release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};
