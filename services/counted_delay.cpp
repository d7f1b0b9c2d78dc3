#include "services/counted_delay.h"

namespace vl {

void CountedDelay::pass() {
  const std::int64_t pass = next_++;
  if (pass == owed_from_) {
    Machine& machine = runtime_.machine();
    room_ = machine.quiet_until() - machine.now();
  }
  const MachineTime owed_from = start_of(owed_from_);
  const MachineTime end = start_of(pass + 1);
  if (end - owed_from < room_) {
    // Nothing can reach the next check point: the time is given there or at the last pass.
    if (next_ < passes_) return;
    runtime_.delay(end - owed_from);
  } else {
    // This pass reaches the next delivery: the passes before it first, then this one alone.
    const MachineTime start = start_of(pass);
    if (start > owed_from) runtime_.delay(start - owed_from);
    runtime_.delay(end - start);
  }
  owed_from_ = next_;
}

}  // namespace vl
