#include "services/text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/font.h"
#include "platform/pc_codes.h"

namespace vl {

namespace {

constexpr int CellWidth = GlyphWidth;
constexpr int CellHeight = GlyphHeight;
constexpr int ViewRows = TextRows - 1;  // rows 1..29 scroll; the last row never does
static_assert(CellWidth * TextColumns == ScreenWidth && CellHeight * TextRows == ScreenHeight);

// The extended keys that a poll hands on as (0, code); every other extended key is dropped.
constexpr std::array<bool, 256> KeptExtended = [] {
  std::array<bool, 256> kept{};
  auto keep = [&kept](int first, int last) {
    for (int code = first; code <= last; ++code) kept[static_cast<std::size_t>(code)] = true;
  };
  keep(bios::CtrlTwo, bios::CtrlTwo);
  keep(bios::ShiftTab, bios::ShiftTab);
  keep(16, 25);  // Alt with the letters of the top row, Q to P
  keep(30, 38);  // A to L
  keep(44, 50);  // Z to M
  keep(bios::F1, bios::F10);
  for (int code : {bios::Home, bios::Up, bios::PgUp, bios::Left, bios::Right}) keep(code, code);
  // End, Down, PgDn, Ins, Del; Shift, Ctrl and Alt with F1 to F10; Ctrl with PrtSc and the cursor
  // keys; Alt with the digits, minus and equals; Ctrl+PgUp; F11, F12 and their Shift, Ctrl and
  // Alt forms.
  keep(bios::End, bios::AltF12);
  return kept;
}();

}  // namespace

TextService::TextService(Runtime& runtime, Screen& screen, Machine& machine)
    : runtime_(runtime), screen_(screen), machine_(machine) {
  runtime_.set_screen_console(this);
}

void TextService::write_char(std::uint8_t byte) {
  if (cursor().column > TextColumns) break_line();
  const TextCursor c = cursor();
  screen_.draw_glyph(c.row, c.column, byte, screen_.foreground_colour());
  screen_.set_text_cursor({c.row, c.column + 1});
  if (runtime_.printer_echo())
    machine_.printer_write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void TextService::write_text(std::string_view text) {
  while (!text.empty()) {
    if (cursor().column > TextColumns) break_line();
    const TextCursor c = cursor();
    const std::string_view run =
        text.substr(0, static_cast<std::size_t>(TextColumns + 1 - c.column));
    screen_.draw_glyphs(c.row, c.column, run, screen_.foreground_colour());
    screen_.set_text_cursor({c.row, c.column + static_cast<int>(run.size())});
    if (runtime_.printer_echo()) machine_.printer_write(run);
    text.remove_prefix(run.size());
  }
}

void TextService::break_line() {
  TextCursor c = cursor();
  c.column = 1;
  if (c.row == TextRows) c.row = ViewRows;
  if (c.row == ViewRows)
    screen_.scroll_text_up(ViewRows);
  else
    ++c.row;
  screen_.set_text_cursor(c);
  if (runtime_.printer_echo()) machine_.printer_write("\r\n");
}

// Before the graphics mode there is no picture to show; the record is still written.
void TextService::show() {
  if (screen_.in_graphics_mode()) screen_.present();
}

void TextService::put_char(std::uint8_t byte) {
  write_char(byte);
  show();
}

void TextService::put_text(std::string_view text) {
  write_text(text);
  show();
}

void TextService::new_line() {
  break_line();
  show();
}

void TextService::scroll_view() {
  screen_.scroll_text_up(ViewRows);
  show();
}

void TextService::print_line(std::string_view text) {
  const TextCursor& c = cursor();
  if (static_cast<int>(text.size()) > TextColumns + 1 - c.column && c.column != 1) break_line();
  write_text(text);
  break_line();
  show();
}

void TextService::move_cursor(int row, int column) {
  if (row < 0 || row > 255 || column < 0 || column > 255) runtime_.raise_error(IllegalFunctionCall);
  if (row < 1 || row > TextRows || (row == TextRows && function_key_line_))
    runtime_.raise_error(IllegalFunctionCall);
  if (column < 1 || column > TextColumns) runtime_.raise_error(IllegalFunctionCall);
  screen_.set_text_cursor({row, column});
}

Text TextService::poll_key() {
  const std::optional<KeyPair> key = machine_.key_queue().pop();
  if (!key) {
    // Let the machine idle once; a key that arrives meanwhile waits for the next poll.
    runtime_.wait(WaitFor::key_poll);
    return {};
  }
  if (key->ch == 0xFD) return {};
  // The grey keys' prefixes 0xE0 and 0xF0 mark an extended key like 0 does, scan code 0 included.
  if (key->ch == 0 || key->ch == 0xE0 || key->ch == 0xF0) {
    if (!KeptExtended[key->scan]) return {};
    return Text{'\0', static_cast<char>(key->scan)};
  }
  return Text(1, static_cast<char>(key->ch));
}

Text TextService::char_string(int code) {
  if (code < 0 || code > 255) runtime_.raise_error(IllegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

void TextService::write_console_text(std::string_view cp437) {
  if (!screen_.in_graphics_mode()) {
    machine_.console_write(cp437);
    if (runtime_.printer_echo()) {
      for (char ch : cp437) machine_.printer_write(ch == '\n' ? "\r\n" : std::string_view(&ch, 1));
    }
    return;
  }
  while (!cp437.empty()) {
    const std::size_t end = std::min(cp437.find('\n'), cp437.size());
    write_text(cp437.substr(0, end));
    if (end < cp437.size()) break_line();
    cp437.remove_prefix(std::min(end + 1, cp437.size()));
  }
  show();
}

}  // namespace vl
