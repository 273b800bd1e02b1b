/*
 * Keeps the bitmaps in bitmaps_ and moves borrowed pointers between empty_ and full_, under one
 * mutex and one condition variable that every change notifies. Each bitmap is either in empty_,
 * with the drawing side, in full_ or with the writing side, so at most slots frames are drawn and
 * not yet released.
 */
#include "cli/ConvertPipeline.h"

namespace cli {

FrameQueue::FrameQueue(int slots, int width, int height) {
    for (int i = 0; i < slots; ++i) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(width, height);
        empty_.push_back(bitmap.get());
        bitmaps_.push_back(std::move(bitmap));
    }
}

TBitmap* FrameQueue::AcquireEmpty() {
    std::unique_lock guard(lock_);
    // Cancellation wins: a cancelled queue returns null even when a bitmap is free.
    changed_.wait(guard, [this] { return cancelled_ || !empty_.empty(); });
    if (cancelled_) return nullptr;
    TBitmap* frame = empty_.back();
    empty_.pop_back();
    return frame;
}

void FrameQueue::Publish(TBitmap* frame) {
    {
        std::lock_guard guard(lock_);
        full_.push_back(frame);
    }
    changed_.notify_all();
}

void FrameQueue::Finish() {
    {
        std::lock_guard guard(lock_);
        finished_ = true;
    }
    changed_.notify_all();
}

TBitmap* FrameQueue::AcquireFull() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return finished_ || !full_.empty(); });
    // After Finish, frames still in full_ are handed out before null is returned.
    if (full_.empty()) return nullptr;
    TBitmap* frame = full_.front();
    full_.pop_front();
    return frame;
}

void FrameQueue::Release(TBitmap* frame) {
    {
        std::lock_guard guard(lock_);
        empty_.push_back(frame);
    }
    changed_.notify_all();
}

void FrameQueue::Cancel() {
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

}  // namespace cli
