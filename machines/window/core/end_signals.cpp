#include "machines/window/core/end_signals.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

#include "platform/program_signals.h"

namespace vl {
namespace {

sigset_t end_signal_set() {
  return close_signal_set();
}

}  // namespace

void block_end_signals() {
  const sigset_t set = end_signal_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

EndSignals::EndSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  block_end_signals();
  thread_ = std::thread([this] { run(); });
}

EndSignals::~EndSignals() {
  stopping_.store(true);
  // Wakes the sigwait; the signal goes to that thread alone and is taken there, not acted on.
  pthread_kill(thread_.native_handle(), SIGHUP);
  thread_.join();
}

void EndSignals::run() {
  const sigset_t set = end_signal_set();
  while (!stopping_.load()) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    if (stopping_.load()) break;
    on_signal_();
  }
}

}  // namespace vl
