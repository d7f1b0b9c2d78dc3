#include "machines/window/core/paced_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vl {
namespace {

using std::chrono::milliseconds;
using Steady = PacedClock::Steady;

// The paced time runs `speed` times as fast as the monotonic clock, stands still while held,
// goes on from there, and when() names the moment it reaches a time (never, while held).
TEST(PacedClock, RunsAtItsSpeedAndStandsStillWhileHeld) {
  for (const double speed : {0.25, 1.0, 4.0, 16.0}) {
    SCOPED_TRACE(speed);
    const Steady::time_point start{std::chrono::seconds(100)};
    PacedClock clock(speed, start);
    EXPECT_EQ(clock.elapsed(start + milliseconds(400)),
              std::chrono::duration_cast<std::chrono::nanoseconds>(milliseconds(400) * speed));
    clock.hold(true, start + milliseconds(400));
    const auto at_hold = clock.elapsed(start + milliseconds(400));
    EXPECT_EQ(clock.elapsed(start + milliseconds(5000)), at_hold);
    EXPECT_EQ(clock.when(at_hold + milliseconds(1)), Steady::time_point::max());
    clock.hold(false, start + milliseconds(5000));
    EXPECT_EQ(clock.elapsed(start + milliseconds(5000)), at_hold);
    const auto target = at_hold + milliseconds(100);
    const Steady::time_point reached = clock.when(target);
    EXPECT_GE(clock.elapsed(reached), target);
    EXPECT_LT(clock.elapsed(reached - std::chrono::microseconds(1)), target);
  }
}

}  // namespace
}  // namespace vl
