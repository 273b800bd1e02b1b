// Hands drawn frames from the thread that draws them to the thread that writes them, through a
// few bitmaps used in turn, so that drawing frame k + 1 overlaps compressing frame k. Nothing is
// allocated per frame: the bitmaps go round between the two threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Graphics.h"

namespace cli {

class FrameQueue {
  public:
    // slots 24-bit bitmaps of width x height.
    FrameQueue(int slots, int width, int height);

    // Drawing side: a bitmap to draw into, waiting until one is free; null once the writing
    // side has given up.
    TBitmap* AcquireEmpty();
    void Publish(TBitmap* frame);
    // No more frames will be published.
    void Finish();

    // Writing side: the next drawn frame in order, waiting until one is drawn; null when the
    // drawing side has finished and every frame has been taken.
    TBitmap* AcquireFull();
    void Release(TBitmap* frame);
    // The writing side stops taking frames; a waiting drawing side is let go.
    void Cancel();

  private:
    std::vector<std::unique_ptr<TBitmap>> bitmaps_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<TBitmap*> empty_;
    std::deque<TBitmap*> full_;
    bool finished_ = false;
    bool cancelled_ = false;
};

}  // namespace cli
