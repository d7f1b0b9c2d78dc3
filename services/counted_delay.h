// The program's counted delays: busy loops of a fixed number of passes that do nothing but take
// machine time.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/machine.h"
#include "services/runtime.h"

namespace vl {

class CountedDelay {
 public:
  // `passes` passes lasting `length` in all; each pass gets its share of it, so that the shares
  // add up exactly.
  CountedDelay(Runtime& runtime, std::int64_t passes, std::chrono::microseconds length)
      : runtime_(runtime), passes_(passes), length_(length) {}

  // All the passes, with no check point between them: nothing can act before the last one is
  // done, so they go by as one delay of their whole time.
  void run_unchecked() { runtime_.delay(nearest_machine_time(length_)); }

  // The next pass, after its check point. A check point sees only what the machine delivered,
  // and the machine delivers only while it is given time: so the passes whose time all ends
  // before it can next deliver anything (Machine::quiet_until) are given as one delay, at the
  // last of them. Between two passes the caller runs only its check point, which calls the
  // machine only once something was delivered, at the end of a batch. On a machine whose keys
  // come at any moment every pass is its own delay.
  void pass() {
    const std::int64_t pass = next_++;
    if (pass < batch_last_) return;  // nothing can reach the next check point
    give_time(pass);
  }

 private:
  // The machine time from the delay's start to the start of pass `pass`.
  MachineTime start_of(std::int64_t pass) const {
    return nearest_machine_time(std::chrono::microseconds{pass * length_.count() / passes_});
  }
  // At the last pass of a batch, its time; at a pass past it, a new batch from there.
  void give_time(std::int64_t pass);

  Runtime& runtime_;
  std::int64_t passes_;
  std::chrono::microseconds length_;
  std::int64_t next_ = 0;  // the pass that pass() runs next
  // The passes batch_first_ to batch_last_ are given as one delay at the last of them.
  std::int64_t batch_first_ = 0;
  std::int64_t batch_last_ = -1;
};

}  // namespace vl
