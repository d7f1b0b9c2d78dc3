/*
 * Putting copies the pixels into the shared picture under the lock; taking only swaps pointers, so
 * it holds the lock briefly.
 */
#include "machines/window/core/frame_handover.h"

#include <utility>

namespace vl {

bool FrameHandover::put(const Frame& frame, Steady::time_point drawn_at) {
  std::lock_guard lock(mutex_);
  shared_->pixels = frame.pixels;
  shared_->palette = frame.palette;
  dirty_.store(true, std::memory_order_release);
  drawn_at_ = drawn_at;
  return !std::exchange(wake_pending_, true);
}

FrameHandover::Steady::time_point FrameHandover::take(std::unique_ptr<Picture>& out) {
  std::lock_guard lock(mutex_);
  std::swap(out, shared_);
  // Relaxed is enough: clearing the flag publishes no data, and the mutex orders the pixels.
  dirty_.store(false, std::memory_order_relaxed);
  wake_pending_ = false;
  return drawn_at_;
}

}  // namespace vl
