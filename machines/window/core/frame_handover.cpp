#include "machines/window/core/frame_handover.h"

#include <utility>

namespace vl {

bool FrameHandover::put(const Frame& frame, Steady::time_point drawn_at) {
  std::lock_guard lock(mutex_);
  shared_.pixels = frame.pixels;
  shared_.palette = frame.palette;
  dirty_ = true;
  drawn_at_ = drawn_at;
  return !std::exchange(wake_pending_, true);
}

bool FrameHandover::dirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

FrameHandover::Steady::time_point FrameHandover::take(Picture& out) {
  std::lock_guard lock(mutex_);
  out = shared_;
  dirty_ = false;
  wake_pending_ = false;
  return drawn_at_;
}

}  // namespace vl
