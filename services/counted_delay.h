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
  // before it can next deliver anything (Machine::quiet_until) are owed and given as one delay,
  // at the pass that reaches that moment or at the last pass. On a machine whose keys come at
  // any moment every pass is its own delay.
  void pass();

 private:
  // The machine time from the delay's start to the start of pass `pass`.
  MachineTime start_of(std::int64_t pass) const {
    return nearest_machine_time(std::chrono::microseconds{pass * length_.count() / passes_});
  }

  Runtime& runtime_;
  std::int64_t passes_;
  std::chrono::microseconds length_;
  std::int64_t next_ = 0;       // the pass that pass() runs next
  std::int64_t owed_from_ = 0;  // the first pass whose time has not been given yet
  MachineTime room_{};          // from the machine time of owed_from_ to the next delivery
};

}  // namespace vl
