// The running deadline of the real-time machines' delays.
#include "platform/delay_deadline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vl {
namespace {

// A delay counts from the previous delay's end unless it starts more than Restart after it. One of
// 10 ms started at 12 ms, after an end at 10 ms, ends at 20 ms and not 22, so small lags do not
// add up.
TEST(DelayDeadline, ShortDelaysLastTheirSumAndALateStartBeginsAfresh) {
  const MachineTime ms{TimerClockHz / 1000};
  struct Delay {
    MachineTime now;  // when the delay starts
    MachineTime duration;
    MachineTime end;
  };
  struct Case {
    const char* name;
    std::vector<Delay> delays;
  };
  // The limit itself still counts as caught up; a single cycle more makes the delay count from its
  // own start.
  const MachineTime late = DelayDeadline::Restart;
  const Case cases[] = {
      {"the first delay", {{100 * ms, 10 * ms, 110 * ms}}},
      {"each started late, within the restart: the ends add up",
       {{0 * ms, 10 * ms, 10 * ms}, {12 * ms, 10 * ms, 20 * ms}, {23 * ms, 10 * ms, 30 * ms}}},
      {"started just the restart late: still caught up",
       {{0 * ms, 10 * ms, 10 * ms}, {10 * ms + late, 10 * ms, 20 * ms}}},
      {"started later than that: afresh",
       {{0 * ms, 10 * ms, 10 * ms},
        {10 * ms + late + MachineTime{1}, 10 * ms, 20 * ms + late + MachineTime{1}}}},
      {"started before the last one's end (woken early): after it",
       {{0 * ms, 10 * ms, 10 * ms}, {5 * ms, 10 * ms, 20 * ms}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Delays within a case share one deadline, because each expected end depends on those before
    // it.
    DelayDeadline deadline;
    for (const Delay& d : c.delays) EXPECT_EQ(deadline.start(d.now, d.duration), d.end);
  }
}

}  // namespace
}  // namespace vl
