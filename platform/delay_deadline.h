// Where a machine that runs in real time ends its delays (the window's and the page's).
#pragma once

#include "platform/machine.h"

namespace vl {

// One running deadline, so that a long run of short delays lasts as long as their sum: each one
// ends where the last one's deadline plus its own duration falls, making up for how late the
// last one was noticed. A delay that starts more than Restart after the last one's deadline
// starts afresh instead of catching up.
class DelayDeadline {
 public:
  static constexpr MachineTime Restart{TimerClockHz / 20};

  // The end of a delay of `duration` that starts at `now`.
  MachineTime start(MachineTime now, MachineTime duration) {
    if (now - deadline_ > Restart) deadline_ = now;
    deadline_ += duration;
    return deadline_;
  }

 private:
  MachineTime deadline_{};
};

}  // namespace vl
