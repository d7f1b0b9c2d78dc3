#include "machines/window/core/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/end_cleanup.h"

namespace vl {

bool TerminalKeys::available() {
  // A background job would be stopped by the first read; it cannot answer a prompt.
  return isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

std::optional<unsigned char> TerminalKeys::read(std::chrono::milliseconds timeout) {
  if (!raw_) {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return std::nullopt;
    termios raw = saved_;
    // Signals stay on: Ctrl+C ends the program through its normal end as a close does.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A signal that ends the program meanwhile (Ctrl+\ among them) puts the terminal back too.
    end_cleanup().restore_terminal_at_end(STDIN_FILENO, saved_);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
      end_cleanup().forget_terminal();
      return std::nullopt;
    }
    raw_ = true;
  }
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
  unsigned char byte = 0;
  const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
  if (got == 1) return byte;
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
  // The terminal hung up: nothing can be typed any more, so this answers the prompt.
  return static_cast<unsigned char>(0);
}

void TerminalKeys::restore() {
  if (!raw_) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  end_cleanup().forget_terminal();
  raw_ = false;
}

}  // namespace vl
