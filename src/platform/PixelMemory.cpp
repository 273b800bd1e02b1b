#include "platform/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Enough for a few frames in flight per size in every worker thread of a batch conversion,
// small enough that an idle pool never holds more than a modest amount of memory.
constexpr std::size_t kMaxPooledBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxBlocksPerSize = 16;

class Pool {
  public:
    std::uint8_t* Take(std::size_t size) {
        std::lock_guard guard(mutex_);
        auto it = free_.find(size);
        if (it == free_.end() || it->second.empty()) return nullptr;
        std::uint8_t* block = it->second.back();
        it->second.pop_back();
        pooled_ -= size;
        return block;
    }

    // Returns false when the pool is full; the caller then frees the block.
    bool Give(std::uint8_t* block, std::size_t size) {
        std::lock_guard guard(mutex_);
        auto& blocks = free_[size];
        if (pooled_ + size > kMaxPooledBytes || blocks.size() >= kMaxBlocksPerSize) return false;
        blocks.push_back(block);
        pooled_ += size;
        return true;
    }

    std::size_t Pooled() {
        std::lock_guard guard(mutex_);
        return pooled_;
    }

    ~Pool() {
        for (auto& [size, blocks] : free_)
            for (std::uint8_t* block : blocks) std::free(block);
    }

  private:
    std::mutex mutex_;
    std::unordered_map<std::size_t, std::vector<std::uint8_t*>> free_;
    std::size_t pooled_ = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

PixelMemory::PixelMemory(std::size_t size) : size_(size) {
    if (size == 0) return;
    data_ = ThePool().Take(size);
    if (data_ == nullptr) {
        // 64-byte alignment keeps every row start friendly to vector loads.
        data_ = static_cast<std::uint8_t*>(std::aligned_alloc(64, (size + 63) / 64 * 64));
        if (data_ == nullptr) throw std::bad_alloc();
    }
    std::memset(data_, 0, size);
}

PixelMemory::~PixelMemory() {
    Release();
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PixelMemory::Release() {
    if (data_ != nullptr && !ThePool().Give(data_, size_)) std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

std::size_t PixelMemory::PooledBytes() {
    return ThePool().Pooled();
}
