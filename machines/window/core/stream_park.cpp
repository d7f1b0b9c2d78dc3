/*
 * Holds the audio callback on a condition variable through a long silence, while machine time
 * continues from two readings taken at the park.
 */
#include "machines/window/core/stream_park.h"

namespace vl {

void StreamPark::park(std::unique_lock<std::mutex>& lock, MachineTime stream_time) {
  park_time_ = stream_time;
  park_wall_ = Steady::now();
  parked_.store(true);
  woken_.wait(lock, [this] { return !parked_.load(); });
}

MachineTime StreamPark::now() const {
  return park_time_ + floor_machine_time(Steady::now() - park_wall_);
}

void StreamPark::wake() {
  // Left uncleared, the count would keep due() true at the next quiet block.
  quiet_frames_ = 0;
  parked_.store(false);
  woken_.notify_all();
}

}  // namespace vl
