// What must be undone when a signal ends the program: the named temporary files being written
// (an output's, a screenshot's) and a terminal switched to raw mode. One record for the whole
// process: the shared modules use the program's (share_end_cleanup), so one handler sees every
// file, whoever made it. The handler is installed for each ending signal (platform/program_signals.h)
// whose action is still the default; it undoes what is recorded and lets the signal end the
// program as it would have.
#pragma once

#include <termios.h>

#include <atomic>
#include <climits>
#include <string>

namespace vl {

class EndCleanup {
 public:
  // Room for the files written at once: outputs one at a time, the recording, a screenshot.
  static constexpr int Slots = 8;

  // Installs the handler (once; also done by the first add()) and ignores IgnoredSignals
  // where their action is the default.
  void install();
  // Records a file to remove at a signal; the slot to give back to remove(), or -1 when every
  // slot is taken or the name is too long (the file is then left as it is).
  int add(const std::string& path);
  void remove(int slot);
  // The terminal settings to put back at a signal, until forget_terminal().
  void restore_terminal_at_end(int fd, const termios& settings);
  void forget_terminal();

  // For the handler: async-signal-safe.
  void run() noexcept;

 private:
  struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled in, 2 armed
    char path[PATH_MAX]{};
  };
  Slot slots_[Slots];
  std::atomic<bool> installed_{false};
  std::atomic<int> terminal_fd_{-1};
  termios terminal_{};
};

// The process's record: the program's own, or the one a module was given.
EndCleanup& end_cleanup();
// Called by a shared module's entry with the program's record.
void share_end_cleanup(EndCleanup& program_s);

}  // namespace vl
