#include "platform/end_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/program_signals.h"

namespace vl {
namespace {

// Constant-initialized: all zeros, left in untouched memory until a file is recorded, rather
// than a constructor at start that writes to each of its 33 KiB.
constinit EndCleanup own_cleanup;
std::atomic<EndCleanup*> active_cleanup{&own_cleanup};

extern "C" void clean_up_and_end(int signal_number) {
  const int saved_errno = errno;
  active_cleanup.load()->run();
  errno = saved_errno;
  // SA_RESETHAND has put the default action back: the signal, blocked while this runs, ends the
  // program as it would have when the handler returns.
  raise(signal_number);
}

}  // namespace

EndCleanup& end_cleanup() {
  return *active_cleanup.load();
}

void share_end_cleanup(EndCleanup& program_s) {
  active_cleanup.store(&program_s);
}

void EndCleanup::install() {
  if (installed_.exchange(true)) return;
  for (int signal_number : EndingSignals) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0) continue;
    // An ignored signal (nohup) or someone else's handler is left alone.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction action {};
    action.sa_handler = clean_up_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
  for (int signal_number : IgnoredSignals) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0) continue;
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) continue;
    signal(signal_number, SIG_IGN);
  }
}

int EndCleanup::add(const std::string& path) {
  install();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < Slots; ++i) {
    int free_slot = 0;
    if (!slots_[i].state.compare_exchange_strong(free_slot, 1)) continue;
    std::memcpy(slots_[i].path, path.c_str(), path.size() + 1);
    slots_[i].state.store(2);
    return i;
  }
  return -1;
}

void EndCleanup::remove(int slot) {
  if (slot >= 0 && slot < Slots) slots_[slot].state.store(0);
}

void EndCleanup::restore_terminal_at_end(int fd, const termios& settings) {
  install();
  terminal_fd_.store(-1);
  terminal_ = settings;
  terminal_fd_.store(fd);
}

void EndCleanup::forget_terminal() {
  terminal_fd_.store(-1);
}

void EndCleanup::run() noexcept {
  for (Slot& slot : slots_)
    if (slot.state.load() == 2) unlink(slot.path);
  if (const int fd = terminal_fd_.load(); fd >= 0) tcsetattr(fd, TCSANOW, &terminal_);
}

}  // namespace vl
