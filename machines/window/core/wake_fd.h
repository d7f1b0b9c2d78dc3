// What the window's main thread sleeps on while it waits for X: the X connection and a wake-up
// that any thread can raise. SDL's own wait is woken by a message it sends over a second X
// connection of its own, one whose loss (the X server gone) Xlib answers by ending the process
// with status 1; waking through this instead keeps every X request on the main thread's
// connection, whose loss the window turns into its closing.
#pragma once

namespace vl {

class WakeFd {
 public:
  WakeFd();
  ~WakeFd();
  WakeFd(const WakeFd&) = delete;
  WakeFd& operator=(const WakeFd&) = delete;

  // False when no wake-up could be made (the caller then uses SDL's own wait).
  bool ok() const { return fd_ >= 0; }
  // Any thread; never waits.
  void raise();
  // Main thread: sleeps until raised, `other_fd` (when not -1) is readable or hangs up, or
  // `timeout_ms` pass (-1: no limit). Takes the wake-up back.
  void wait(int other_fd, int timeout_ms);

 private:
  int fd_ = -1;
};

}  // namespace vl
