// The signals that end this program, in one place. The close signals end the window as closing
// it does (its own thread takes them); every ending signal whose default action is still in
// place runs the end clean-up (platform/end_cleanup.h) before the program ends by it.
#pragma once

#include <signal.h>

namespace vl {

inline constexpr int CloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Every signal that ends a process by default and may be caught, the close signals first.
inline constexpr int EndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                        SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// Ignored by the program: a pipe whose reader has gone loses the console text as a full disk
// does, and a file size limit fails the write, reported like a full disk, instead of ending the
// program without a word.
inline constexpr int IgnoredSignals[] = {SIGPIPE, SIGXFSZ};

inline sigset_t close_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : CloseSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace vl
