#include "services/counted_delay.h"

#include <algorithm>
#include <ranges>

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
    if (pass + 1 < passes_ && fits(pass)) {
      const auto later = std::views::iota(pass + 1, passes_);
      const auto first_late = std::ranges::partition_point(later, fits);
      batch_last_ = (first_late == later.end() ? passes_ : *first_late) - 1;
      if (pass < batch_last_) return;
    }
  }
  runtime_.delay(start_of(pass + 1) - start_of(batch_first_));
}

}  // namespace vl
