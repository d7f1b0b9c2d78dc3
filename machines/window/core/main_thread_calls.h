// Calls that the game thread asks the main thread to make (SDL wants its window opened and
// closed there) and waits for. No SDL in here.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace vl {

class MainThreadCalls {
 public:
  enum class Call : std::uint8_t { none, enter, restore };

  // `wake_main` makes the main thread look at serve() soon; any thread may run it.
  explicit MainThreadCalls(std::function<void()> wake_main) : wake_main_(std::move(wake_main)) {}

  // Game thread: asks for `call` and waits until the main thread has made it; its answer.
  bool call(Call call);
  // Main thread: makes the call asked for, if any, with `make`, and hands back its answer.
  // `make` runs without the lock held.
  void serve(const std::function<bool(Call)>& make);

 private:
  std::function<void()> wake_main_;
  std::mutex mutex_;
  std::condition_variable answered_;
  Call asked_ = Call::none;
  std::uint64_t asked_count_ = 0;
  std::uint64_t answered_count_ = 0;
  bool answer_ = false;
};

}  // namespace vl
