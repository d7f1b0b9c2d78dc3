#include "services/text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/font.h"

namespace vl {

namespace {

constexpr int CellWidth = GlyphWidth;
constexpr int CellHeight = GlyphHeight;
constexpr int ViewRows = TextRows - 1;  // rows 1..29 scroll; the last row never does
static_assert(CellWidth * TextColumns == ScreenWidth && CellHeight * TextRows == ScreenHeight);
static_assert(CellWidth == sizeof(std::uint64_t));

// A glyph row's 8 pixels, leftmost (bit 0x80) first in memory, as 0xFF where the bit is set:
// a row is drawn with one AND and one store instead of a test for each pixel.
constexpr std::array<std::uint64_t, 256> RowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    std::array<std::uint8_t, CellWidth> pixels{};
    for (int x = 0; x < CellWidth; ++x) pixels[x] = (bits & (0x80 >> x)) ? 0xFF : 0;
    masks[bits] = std::bit_cast<std::uint64_t>(pixels);
  }
  return masks;
}();
constexpr std::uint64_t OnEveryByte = 0x0101010101010101;

// Extended keys that a poll hands on as (0, scan); every other extended key is dropped.
constexpr bool kept_extended(std::uint8_t scan) {
  return scan == 3 || scan == 15 || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
         (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) || scan == 71 || scan == 72 ||
         scan == 73 || scan == 75 || scan == 77 || (scan >= 79 && scan <= 140);
}

}  // namespace

TextService::TextService(Runtime& runtime, Screen& screen, Machine& machine)
    : runtime_(runtime), screen_(screen), machine_(machine) {
  runtime_.set_screen_console(this);
}

void TextService::draw_cell(int row, int column, std::uint8_t byte, int colour) {
  Frame& frame = screen_.frame();
  frame.text[static_cast<std::size_t>((row - 1) * TextColumns + (column - 1))] = byte;
  const std::uint8_t* rows = glyph(byte);
  const int x0 = CellWidth * (column - 1);
  const int y0 = CellHeight * (row - 1);
  const std::uint64_t ink = static_cast<std::uint8_t>(colour) * OnEveryByte;
  std::uint8_t* line = &frame.at(x0, y0);
  for (int y = 0; y < CellHeight; ++y, line += ScreenWidth) {
    const std::uint64_t pixels = RowMasks[rows[y]] & ink;
    std::memcpy(line, &pixels, sizeof pixels);
  }
}

void TextService::write_char(std::uint8_t byte) {
  TextCursor& c = cursor();
  if (c.column > TextColumns) break_line();
  draw_cell(c.row, c.column, byte, screen_.foreground_colour());
  ++c.column;
  if (runtime_.printer_echo())
    machine_.printer_write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void TextService::break_line() {
  TextCursor& c = cursor();
  c.column = 1;
  if (c.row == TextRows) c.row = ViewRows;
  if (c.row == ViewRows)
    scroll_rows();
  else
    ++c.row;
  if (runtime_.printer_echo()) machine_.printer_write("\r\n");
}

void TextService::scroll_rows() {
  Frame& frame = screen_.frame();
  std::uint8_t* pixels = frame.pixels.data();
  const std::size_t row_bytes = static_cast<std::size_t>(ScreenWidth) * CellHeight;
  std::memmove(pixels, pixels + row_bytes, row_bytes * (ViewRows - 1));
  std::memset(pixels + row_bytes * (ViewRows - 1), 0, row_bytes);

  std::uint8_t* text = frame.text.data();
  std::memmove(text, text + TextColumns, static_cast<std::size_t>(TextColumns) * (ViewRows - 1));
  std::memset(text + TextColumns * (ViewRows - 1), ' ', TextColumns);
}

// Before the graphics mode there is no picture to show; the record is still written.
void TextService::show() {
  if (screen_.in_graphics_mode()) screen_.present();
}

void TextService::put_char(std::uint8_t byte) {
  write_char(byte);
  show();
}

void TextService::new_line() {
  break_line();
  show();
}

void TextService::scroll_view() {
  scroll_rows();
  show();
}

void TextService::print_line(std::string_view text) {
  const TextCursor& c = cursor();
  if (static_cast<int>(text.size()) > TextColumns + 1 - c.column && c.column != 1) break_line();
  for (char ch : text) write_char(static_cast<std::uint8_t>(ch));
  break_line();
  show();
}

void TextService::move_cursor(int row, int column) {
  if (row < 0 || row > 255 || column < 0 || column > 255) runtime_.raise_error(IllegalFunctionCall);
  if (row < 1 || row > TextRows || (row == TextRows && function_key_line_))
    runtime_.raise_error(IllegalFunctionCall);
  if (column < 1 || column > TextColumns) runtime_.raise_error(IllegalFunctionCall);
  cursor() = TextCursor{row, column};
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
    if (!kept_extended(key->scan)) return {};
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
  for (char ch : cp437) {
    if (ch == '\n')
      break_line();
    else
      write_char(static_cast<std::uint8_t>(ch));
  }
  show();
}

}  // namespace vl
