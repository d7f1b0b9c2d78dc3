// The picture handed from the game thread to the main thread: the game thread puts the newest
// picture, the main thread takes it when it next shows one. Pictures put in between are
// replaced, never queued, so a fast game cannot get ahead of the display. No SDL in here.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/machine.h"

namespace vl {

// The picture as the view takes it: palette indices and the palette. Aligned to a cache line so
// that the copies from one to the other (a third of a megabyte at each picture) run at the
// memory's speed wherever the members holding them sit.
struct alignas(64) Picture {
  std::array<std::uint8_t, ScreenWidth * ScreenHeight> pixels{};
  std::array<Rgb6, 16> palette{};
};

class FrameHandover {
 public:
  using Steady = std::chrono::steady_clock;

  // Game thread. True when the main thread must be woken: the first picture since it last took
  // one (a wake already on its way covers the later ones).
  bool put(const Frame& frame, Steady::time_point drawn_at = {});
  // Main thread.
  bool dirty() const { return dirty_.load(std::memory_order_acquire); }
  // Hands over the newest picture in place of `out` (not null), whose memory the next put()
  // fills, and returns when it was put.
  Steady::time_point take(std::unique_ptr<Picture>& out);

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<Picture> shared_ = std::make_unique<Picture>();
  std::atomic<bool> dirty_{false};  // changed under mutex_ only
  bool wake_pending_ = false;
  Steady::time_point drawn_at_{};
};

}  // namespace vl
