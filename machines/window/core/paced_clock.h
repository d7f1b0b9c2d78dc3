// Machine time for a replay that plays faster or slower than real time, and holds: the
// monotonic clock's time since a start, times a speed, standing still while held. Not locked:
// its owner guards it.
#pragma once

#include <chrono>

namespace vl {

class PacedClock {
 public:
  using Steady = std::chrono::steady_clock;

  PacedClock() = default;
  PacedClock(double speed, Steady::time_point start) : speed_(speed), since_(start) {}

  double speed() const { return speed_; }
  bool held() const { return held_; }
  // The paced time at `t` (not before the last hold() or start).
  std::chrono::nanoseconds elapsed(Steady::time_point t) const;
  // Holds or lets go at `t`; the paced time goes on from where it stood.
  void hold(bool held, Steady::time_point t);
  // When the paced time reaches `at`: Steady::time_point::max() while held.
  Steady::time_point when(std::chrono::nanoseconds at) const;

 private:
  double speed_ = 1.0;
  bool held_ = false;
  Steady::time_point since_{};       // the last start, hold or release
  std::chrono::nanoseconds base_{};  // the paced time then
};

}  // namespace vl
