/*
 * Turns signals from several threads into counters under one mutex, which the two waits compare
 * with values seen earlier. wait_event() keeps its own seen counts, while wait_change() relies on
 * a generation the caller read beforehand, so a signal that lands between that reading and the
 * sleep is still noticed.
 */
#include "machines/window/core/wake_counter.h"

namespace vl {

void WakeCounter::count_keys(std::uint64_t keys) {
  {
    std::lock_guard lock(mutex_);
    keys_ += keys;
    ++generation_;
  }
  cv_.notify_all();
}

void WakeCounter::count_tick() {
  {
    std::lock_guard lock(mutex_);
    ++ticks_;
    ++generation_;
  }
  cv_.notify_all();
}

void WakeCounter::time_moved() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  cv_.notify_all();
}

void WakeCounter::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    ++generation_;
  }
  cv_.notify_all();
}

bool WakeCounter::closing() const {
  std::lock_guard lock(mutex_);
  return closing_;
}

bool WakeCounter::wait_event(bool ticks, std::optional<Steady::time_point> until) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return closing_ || keys_ != keys_seen_ || (ticks && ticks_ != ticks_seen_); };
  bool woken = true;
  if (until)
    woken = cv_.wait_until(lock, *until, ready);
  else
    cv_.wait(lock, ready);
  // Both counts are marked seen even after a timeout or with `ticks` false, so ticks counted
  // during a keys-only wait do not wake a later call.
  keys_seen_ = keys_;
  ticks_seen_ = ticks_;
  return woken;
}

std::uint64_t WakeCounter::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

bool WakeCounter::wait_change(std::uint64_t since, Steady::time_point until) {
  std::unique_lock lock(mutex_);
  return cv_.wait_until(lock, until, [&] { return generation_ != since; });
}

}  // namespace vl
