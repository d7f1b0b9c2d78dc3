/*
 * Keeps time as a line from an anchor: base_ is the paced time at since_, and it grows by speed_
 * until held.
 */
#include "machines/window/core/paced_clock.h"

#include <cmath>

namespace vl {

std::chrono::nanoseconds PacedClock::elapsed(Steady::time_point t) const {
  if (held_ || t <= since_) return base_;
  const auto real = std::chrono::duration<double, std::nano>(t - since_);
  return base_ +
         std::chrono::nanoseconds(static_cast<std::int64_t>(std::floor(real.count() * speed_)));
}

void PacedClock::hold(bool held, Steady::time_point t) {
  if (held == held_) return;
  // Worked out before since_ and held_ change, because elapsed() reads both.
  base_ = elapsed(t);
  since_ = t;
  held_ = held;
}

PacedClock::Steady::time_point PacedClock::when(std::chrono::nanoseconds at) const {
  if (held_) return Steady::time_point::max();
  if (at <= base_) return since_;
  // Rounded up where elapsed() rounds down, so a waiter is not early: at speed 3, 10 ns takes 4
  // real ns, not 3.
  const double real = std::ceil(static_cast<double>((at - base_).count()) / speed_);
  return since_ + std::chrono::nanoseconds(static_cast<std::int64_t>(real));
}

}  // namespace vl
