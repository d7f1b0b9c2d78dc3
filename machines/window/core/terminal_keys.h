// Keys from the terminal the program was started from, for the key prompt when there is no
// window to type into. Game thread only.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>

namespace vl {

class TerminalKeys {
 public:
  // Whether standard input is a terminal this process may read (it is in the foreground).
  static bool available();

  TerminalKeys() = default;
  ~TerminalKeys() { restore(); }
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // One byte typed, waiting at most `timeout`. The first call switches the terminal to raw
  // mode (no echo, no line editing) and throws away what was typed before the prompt.
  std::optional<unsigned char> read(std::chrono::milliseconds timeout);
  // The terminal as it was before the first read (also done by the destructor).
  void restore();

 private:
  bool raw_ = false;
  termios saved_{};
};

}  // namespace vl
