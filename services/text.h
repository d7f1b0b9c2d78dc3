// Text on the graphics screen, and the keyboard read without waiting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/runtime.h"
#include "services/screen.h"

namespace vl {

// Texts are byte strings of code page 437.
using Text = std::string;

class TextService final : public ScreenConsole {
 public:
  TextService(Runtime& runtime, Screen& screen, Machine& machine);

  void put_char(std::uint8_t byte);
  // put_char for each byte, the picture shown once at the end.
  void put_text(std::string_view text);
  void new_line();
  void scroll_view();
  void print_line(std::string_view text);
  void move_cursor(int row, int column);
  // The oldest waiting key as a key text: empty, one byte, or 0 and the scan code. Never waits
  // for a key; an empty queue lets the machine idle once before it returns the empty text.
  Text poll_key();
  Text char_string(int code);
  static bool text_equal(std::string_view a, std::string_view b) { return a == b; }

  const TextCursor& cursor() const { return screen_.text_cursor(); }
  bool function_key_line() const { return function_key_line_; }
  void set_function_key_line(bool on) { function_key_line_ = on; }

  // ScreenConsole: '\n' is new_line, every other byte put_char.
  void write_console_text(std::string_view cp437) override;

 private:
  // The drawing steps without showing the picture, so a whole text is shown once.
  void write_char(std::uint8_t byte);
  // write_char for each byte, the bytes that fit on a row drawn together.
  void write_text(std::string_view text);
  void break_line();
  void show();

  Runtime& runtime_;
  Screen& screen_;
  Machine& machine_;
  bool function_key_line_ = false;
};

}  // namespace vl
