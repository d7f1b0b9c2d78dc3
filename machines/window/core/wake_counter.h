// What wakes the window's game thread from wait() and delay(): keys and ticks counted by the
// threads that see them, machine time moving on, and the machine closing. No SDL in here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vl {

class WakeCounter {
 public:
  using Steady = std::chrono::steady_clock;

  // Any thread.
  void count_keys(std::uint64_t keys);
  void count_tick();
  void time_moved();  // counts nothing; wakes a sleeping delay so it looks at the clock
  void close();

  // Game thread. True once close() was called.
  bool closing() const;
  // Sleeps until a key, or a tick when `ticks` is set, was counted since the last wait_event()
  // returned, until closing, or until `until` (no limit when empty). Something counted while
  // nobody waited wakes the next call at once: the caller may not have seen it. False when it
  // returned for `until`.
  bool wait_event(bool ticks, std::optional<Steady::time_point> until);

  // Game thread: for a wait on machine time. `generation()` before looking at the clock, then
  // `wait_change(that, until)` sleeps until any signal above came after it, or until `until`
  // (then false).
  std::uint64_t generation() const;
  bool wait_change(std::uint64_t since, Steady::time_point until);

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t keys_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t generation_ = 0;  // every signal
  bool closing_ = false;
  // Game thread only: what the last wait_event() saw.
  std::uint64_t keys_seen_ = 0;
  std::uint64_t ticks_seen_ = 0;
};

}  // namespace vl
