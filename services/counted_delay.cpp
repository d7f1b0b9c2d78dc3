#include "services/counted_delay.h"

namespace vl {

void CountedDelay::give_time(std::int64_t pass) {
  if (pass > batch_last_) {
    // A batch from here: the passes whose time ends before the machine's next delivery, or
    // this one alone when even its own time reaches it.
    Machine& machine = runtime_.machine();
    const MachineTime room = machine.quiet_until() - machine.now();
    const MachineTime start = start_of(pass);
    const auto fits = [&](std::int64_t last) { return start_of(last + 1) - start < room; };
    batch_first_ = pass;
    batch_last_ = pass;
    if (fits(pass)) {
      // The last pass that fits, by bisection: `low` fits, every pass past `high` does not.
      std::int64_t low = pass;
      std::int64_t high = passes_ - 1;
      while (low < high) {
        const std::int64_t mid = low + (high - low + 1) / 2;
        if (fits(mid))
          low = mid;
        else
          high = mid - 1;
      }
      batch_last_ = low;
      if (pass < batch_last_) return;
    }
  }
  runtime_.delay(start_of(pass + 1) - start_of(batch_first_));
}

}  // namespace vl
