/*
 * Passes a request between two threads with a pair of counters: unequal counts mean a call is
 * waiting, and answering makes them equal.
 */
#include "machines/window/core/main_thread_calls.h"

namespace vl {

bool MainThreadCalls::call(Call call) {
  std::unique_lock lock(mutex_);
  asked_ = call;
  const std::uint64_t ticket = ++asked_count_;
  // Unlocked first, so that a wake_main_ leading straight to serve() does not find the mutex held.
  lock.unlock();
  wake_main_();
  lock.lock();
  answered_.wait(lock, [&] { return answered_count_ == ticket; });
  return answer_;
}

void MainThreadCalls::serve(const std::function<bool(Call)>& make) {
  Call call = Call::none;
  {
    std::lock_guard lock(mutex_);
    if (answered_count_ == asked_count_) return;
    call = asked_;
  }
  const bool answer = make(call);
  {
    std::lock_guard lock(mutex_);
    answer_ = answer;
    answered_count_ = asked_count_;
    asked_ = Call::none;
  }
  answered_.notify_all();
}

}  // namespace vl
