// Scratch memory for layers and filters, kept from frame to frame: a frame that needs the same
// sizes as the one before touches no fresh pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

class PixelPool {
  public:
    // A block taken from the pool; it goes back when the lease ends.
    class Lease {
      public:
        Lease(PixelPool* pool, std::unique_ptr<std::vector<std::uint32_t>> block)
            : pool_(pool), block_(std::move(block)) {}
        ~Lease() {
            if (block_) pool_->free_.push_back(std::move(block_));
        }
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::uint32_t* Words() { return block_->data(); }
        std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(block_->data()); }

      private:
        PixelPool* pool_;
        std::unique_ptr<std::vector<std::uint32_t>> block_;
    };

    // At least `words` 32-bit words, all zero.
    Lease Take(std::size_t words) {
        std::unique_ptr<std::vector<std::uint32_t>> block;
        // The smallest free block that fits; otherwise the largest one grows.
        std::size_t pick = free_.size();
        for (std::size_t i = 0; i < free_.size(); ++i) {
            const std::size_t cap = free_[i]->capacity();
            if (pick == free_.size()) {
                pick = i;
                continue;
            }
            const std::size_t best = free_[pick]->capacity();
            const bool fits = cap >= words, bestFits = best >= words;
            if ((fits && (!bestFits || cap < best)) || (!fits && !bestFits && cap > best)) pick = i;
        }
        if (pick < free_.size()) {
            block = std::move(free_[pick]);
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(pick));
        } else {
            block = std::make_unique<std::vector<std::uint32_t>>();
        }
        block->assign(words, 0u);
        return Lease(this, std::move(block));
    }
    // Same, counted in bytes.
    Lease TakeBytes(std::size_t bytes) { return Take((bytes + 3) / 4); }

  private:
    std::vector<std::unique_ptr<std::vector<std::uint32_t>>> free_;
};

}  // namespace swf
