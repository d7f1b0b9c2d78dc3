// The close signals (SIGINT, SIGTERM, SIGHUP: platform/program_signals.h) end the window's program
// as closing the window does: the normal
// end, status 0. The signals are blocked in every thread from the program's start (before SDL
// and its threads exist, see block_end_signals) and one thread takes them with sigwait, so no
// handler ever runs inside another thread's work and none can come too early to be seen.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace vl {

// Blocks the close signals in the calling thread and in every thread it starts afterwards.
// Call it before anything starts a thread; a signal that comes meanwhile waits, pending.
void block_end_signals();

class EndSignals {
 public:
  // `on_signal` runs on the signal thread at each signal (also one that was already pending);
  // it must not block.
  explicit EndSignals(std::function<void()> on_signal);
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  void run();

  std::function<void()> on_signal_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace vl
