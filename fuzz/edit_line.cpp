// The line editor on any key stream, at the game's prompt: the line stays within 255 bytes, the
// cells show the returned line, and nothing outside the line's rows and row 30 changes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "services/screen_detail.h"
#include "tests/support/world.h"

namespace {

using vl::Frame;
using vl::TextColumns;

constexpr std::string_view Prompt = " Zadej obtiznost (5-17):? ";
constexpr int StartColumn = static_cast<int>(Prompt.size()) + 1;
constexpr int ViewBottomRow = 29;
constexpr int FunctionKeyRow = 30;
constexpr int SceneryColour = 7;
// The rows a line of 255 bytes and the cell after it take from StartColumn.
constexpr int LineRows = 4;
constexpr std::array<int, 3> PromptRows{4, 27, 29};

[[noreturn]] void fail(const std::string& script, const char* what) {
  std::fprintf(stderr, "edit_line: %s\nkey script:\n%s\n", what, script.c_str());
  std::abort();
}

struct Key {
  const char* command;
  bool toggles_key_line = false;
  bool ends_line = false;
};

// Editing keys and other keys that are not plain characters; Ctrl+C, Ctrl+Break and the pause
// key, which end or hold the program, are left out.
constexpr Key NamedKeys[] = {
    {"key Left"},
    {"key Right"},
    {"key Home"},
    {"key End"},
    {"key Ins"},
    {"key Del"},
    {"key Backspace"},
    {"key Esc"},
    {"key Tab"},
    {"key Ctrl+Left"},
    {"key Ctrl+Right"},
    {"key Ctrl+End"},
    {"key Ctrl+T", true},
    {"key F1"},
    {"key F2"},
    {"key F5"},
    {"key F10"},
    {"key F11"},
    {"key F12"},
    {"key Up"},
    {"key Down"},
    {"key PgUp"},
    {"key PgDn"},
    {"key Ctrl+Home"},
    {"key Ctrl+PgUp"},
    {"key Ctrl+PgDn"},
    {"key Shift+Tab"},
    {"key Alt+A"},
    {"key Alt+5"},
    {"key Ctrl+2"},
    {"key Shift+F3"},
    {"key Ctrl+F4"},
    {"key Alt+F6"},
    {"key Shift"},
    {"key Ctrl"},
    {"key Alt"},
    {"key KP5"},
    {"key KP."},
    {"key KP+"},
    {"key KP/"},
    {"key Ctrl+Enter"},
    {"key Ctrl+Backspace"},
    {"key Space"},
    {"key Ctrl+PrtSc"},
    {"key NumLock"},
    {"key Ctrl+K"},
    {"key Ctrl+N"},
    {"key Ctrl+R"},
    {"key Ins"},
    {"key Left"},
    {"key Left"},
    {"key Backspace"},
    {"key Enter", false, true},
    {"key KPEnter", false, true},
    {"key Ctrl+M", false, true},
    {"idle"},
    {"idle"},
    {"wait 50"},
};
constexpr std::size_t NamedKeyCount = std::size(NamedKeys);

// Bytes typed as keys of their own: control characters (not Ctrl+C), code page 437's upper half.
constexpr std::uint8_t TypedBytes[] = {
    0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
    0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C,
    0x1D, 0x1E, 0x1F, 0x7F, 0x80, 0x82, 0x85, 0x8A, 0xB0, 0xDB, 0xDC, 0xFF,
};

struct Stream {
  std::string script;
  int toggles = 0;             // Ctrl+T presses before the line ends
  std::size_t type_bytes = 0;  // bytes on the open `type` line
};

void count(Stream& s, bool& ended, bool toggles, bool ends) {
  if (!ended && toggles) ++s.toggles;
  if (ends) ended = true;
}

void end_type_line(Stream& s) {
  if (s.type_bytes == 0) return;
  s.script += '\n';
  s.type_bytes = 0;
}

void add(Stream& s, bool& ended, std::string_view command, bool toggles, bool ends) {
  end_type_line(s);
  s.script += command;
  s.script += '\n';
  count(s, ended, toggles, ends);
}

// Bytes in a row go on one `type` line (each is its own press either way), which keeps the
// script short to read; a line stays well under the reader's limit.
void add_byte(Stream& s, bool& ended, std::uint8_t byte) {
  if (s.type_bytes == 500) end_type_line(s);
  if (s.type_bytes == 0) s.script += "type ";
  // Printable bytes as they are, shorter to read back; the blank, '#' and '\\' escaped, as a
  // blank before a '#' starts a comment.
  if (byte > ' ' && byte < 0x7F && byte != '#' && byte != '\\') {
    s.script += static_cast<char>(byte);
  } else {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    s.script += escape;
  }
  ++s.type_bytes;
  count(s, ended, byte == 0x14, byte == 0x0D);
}

// Even bytes type a printable character; odd ones pick an editing key or a special byte.
Stream key_stream(const std::uint8_t* data, std::size_t size) {
  Stream s;
  s.script.reserve(20 * size + 16);  // no key's line is longer
  bool ended = false;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b % 2 == 0) {
      add_byte(s, ended, static_cast<std::uint8_t>(0x20 + (b / 2) % 95));
      continue;
    }
    const std::size_t pick = (b / 2) % (NamedKeyCount + std::size(TypedBytes));
    if (pick < NamedKeyCount) {
      const Key& key = NamedKeys[pick];
      add(s, ended, key.command, key.toggles_key_line, key.ends_line);
    } else {
      add_byte(s, ended, TypedBytes[pick - NamedKeyCount]);
    }
  }
  add(s, ended, "key Enter", false, true);
  return s;
}

std::size_t pixel_index(int row, int column, int x, int y) {
  return static_cast<std::size_t>((16 * (row - 1) + y) * vl::ScreenWidth + 8 * (column - 1) + x);
}
std::size_t text_index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * TextColumns + (column - 1));
}

bool same_cells(const Frame& a, int row_a, const Frame& b, int row_b, int columns) {
  if (columns == TextColumns) {
    // Whole rows of cells lie in one stretch of memory.
    const auto* pa = &a.pixels[pixel_index(row_a, 1, 0, 0)];
    if (std::memcmp(pa, &b.pixels[pixel_index(row_b, 1, 0, 0)], 16 * vl::ScreenWidth) != 0)
      return false;
  } else {
    for (int y = 0; y < 16; ++y) {
      const auto* pa = &a.pixels[pixel_index(row_a, 1, 0, y)];
      const auto* pb = &b.pixels[pixel_index(row_b, 1, 0, y)];
      if (!std::equal(pa, pa + 8 * columns, pb)) return false;
    }
  }
  return std::equal(&a.text[text_index(row_a, 1)], &a.text[text_index(row_a, 1)] + columns,
                    &b.text[text_index(row_b, 1)]);
}

// The pixels of a cell showing `byte` drawn opaque in `colour`, a row of 8 to each number (in
// memory order), worked out pixel by pixel from the font once for each byte and colour: the checks
// look at thousands of cells for every input.
using CellImage = std::array<std::uint64_t, 16>;
const CellImage& cell_image(std::uint8_t byte, int colour) {
  static std::array<std::optional<CellImage>, 256 * 16> images;
  std::optional<CellImage>& image = images[static_cast<std::size_t>(byte * 16 + colour)];
  if (!image) {
    image.emplace();
    const std::uint8_t* rows = vl::glyph(byte);
    for (int y = 0; y < 16; ++y) {
      std::array<std::uint8_t, 8> pixels{};
      for (int x = 0; x < 8; ++x) pixels[x] = (rows[y] & (0x80 >> x)) ? colour : 0;
      (*image)[y] = std::bit_cast<std::uint64_t>(pixels);
    }
  }
  return *image;
}

// The cell shows `byte` drawn opaque in `colour`.
bool shows(const Frame& f, int row, int column, std::uint8_t byte, int colour) {
  if (f.text[text_index(row, column)] != byte) return false;
  const CellImage& want = cell_image(byte, colour);
  for (int y = 0; y < 16; ++y) {
    std::uint64_t got;
    std::memcpy(&got, &f.pixels[pixel_index(row, column, 0, y)], sizeof got);
    if (got != want[y]) return false;
  }
  return true;
}

// A whole row of cells as it should be, made from the cell images: its characters and its 16
// rows of pixels, compared a pixel row at a time. Row 30 and the blank cells after the line are
// checked this way, a row at once instead of a cell at a time.
struct RowImage {
  std::array<std::uint8_t, TextColumns> text{};
  std::array<std::uint8_t, 16 * vl::ScreenWidth> pixels{};
};

RowImage row_image(const std::array<std::uint8_t, TextColumns>& bytes, int colour) {
  RowImage image;
  image.text = bytes;
  for (int c = 1; c <= TextColumns; ++c) {
    const CellImage& cell = cell_image(bytes[static_cast<std::size_t>(c - 1)], colour);
    for (int y = 0; y < 16; ++y)
      std::memcpy(&image.pixels[static_cast<std::size_t>(y * vl::ScreenWidth + 8 * (c - 1))],
                  &cell[static_cast<std::size_t>(y)], 8);
  }
  return image;
}

// Row 30 with the function-key labels in `colour` ("1" to "9" and "10" at the start of each
// 8-column field), or blank in colour 0 with `labels` off.
const RowImage& function_key_row(bool labels, int colour) {
  static std::array<std::unique_ptr<RowImage>, 2 * 16> images;
  std::unique_ptr<RowImage>& image = images[static_cast<std::size_t>(labels * 16 + colour)];
  if (!image) {
    std::array<std::uint8_t, TextColumns> bytes;
    for (int c = 1; c <= TextColumns; ++c) {
      const int field = (c - 1) / 8 + 1;
      const int at = (c - 1) % 8;
      std::uint8_t byte = ' ';
      if (labels && field < 10 && at == 0) byte = static_cast<std::uint8_t>('0' + field);
      if (labels && field == 10 && at < 2) byte = at == 0 ? '1' : '0';
      bytes[static_cast<std::size_t>(c - 1)] = byte;
    }
    image = std::make_unique<RowImage>(row_image(bytes, labels ? colour : 0));
  }
  return *image;
}

const RowImage& blank_row(int colour) {
  static std::array<std::unique_ptr<RowImage>, 16> images;
  std::unique_ptr<RowImage>& image = images[static_cast<std::size_t>(colour)];
  if (!image) {
    std::array<std::uint8_t, TextColumns> bytes;
    bytes.fill(' ');
    image = std::make_unique<RowImage>(row_image(bytes, colour));
  }
  return *image;
}

// The cells of `row` from `column` to the end of the row are those of `want`.
bool row_shows(const Frame& f, int row, int column, const RowImage& want) {
  const auto from = static_cast<std::size_t>(column - 1);
  const std::size_t cells = TextColumns - from;
  if (std::memcmp(&f.text[text_index(row, column)], &want.text[from], cells) != 0) return false;
  for (int y = 0; y < 16; ++y) {
    const std::size_t at = static_cast<std::size_t>(y * vl::ScreenWidth) + 8 * from;
    if (std::memcmp(&f.pixels[pixel_index(row, column, 0, y)], &want.pixels[at], 8 * cells) != 0)
      return false;
  }
  return true;
}

// Rows of text that the editor must leave alone, each one different from the others.
// Drawn straight into the cells: the scenery is the setting, not what is checked.
void draw_scenery(vl::test::World& w, int from, int to) {
  for (int row = from; row <= to; ++row) {
    for (int column = 1; column <= 10 + row; ++column)
      w.s.screen.draw_glyph(row, column, static_cast<std::uint8_t>('a' + (row * 7 + column) % 26),
                            SceneryColour);
  }
}

// The picture before editing: the scenery around the line's rows and the prompt in `colour` on
// `prompt_row`. Made once for each of the 48 and then loaded for every input, as drawing its
// 650 cells again took a seventh of an input's time.
const Frame& setting(int prompt_row, int colour) {
  static std::array<std::unique_ptr<Frame>, PromptRows.size() * 16> settings;
  const auto which = static_cast<std::size_t>(
      (std::find(PromptRows.begin(), PromptRows.end(), prompt_row) - PromptRows.begin()) * 16 +
      colour);
  std::unique_ptr<Frame>& picture = settings[which];
  if (!picture) {
    vl::test::World w;
    w.s.runtime.start();
    w.s.screen.enter_graphics_mode();
    draw_scenery(w, 1, prompt_row - 1);
    draw_scenery(w, prompt_row + LineRows, ViewBottomRow);
    w.s.screen.set_colour(colour);
    w.s.text.move_cursor(prompt_row, 1);
    for (char c : Prompt) w.s.text.put_char(static_cast<std::uint8_t>(c));
    if (w.s.text.cursor() != vl::TextCursor{prompt_row, StartColumn}) std::abort();
    picture = std::make_unique<Frame>(w.s.screen.frame());
  }
  return *picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int colour = data[0] % 16;
  const int prompt_row = PromptRows[(data[0] / 16) % PromptRows.size()];
  const Stream stream = key_stream(data + 1, size - 1);

  // A fresh world for every input, in storage kept from one input to the next: on the stack its
  // picture cost the sanitizer a clear of its guard memory at every call, and on the heap a fresh
  // mapping.
  static std::optional<vl::test::World> world;
  world.emplace(stream.script);
  vl::test::World& w = *world;
  w.s.runtime.start();
  w.s.screen.enter_graphics_mode();
  const Frame& before = setting(prompt_row, colour);
  vl::detail::load_picture(w.s.screen, before);
  w.s.screen.set_colour(colour);
  w.s.text.move_cursor(prompt_row, StartColumn);

  std::string line;
  try {
    line = w.s.input.edit_line();
  } catch (const vl::ProgramEnd&) {
    fail(stream.script, "the program ended inside edit_line");
  }
  const Frame& after = w.s.screen.frame();
  const std::string& script = stream.script;
  if (line.size() > 255) fail(script, "the line is longer than 255 bytes");
  if (w.s.text.function_key_line() != (stream.toggles % 2 == 1))
    fail(script, "the function key line does not follow the Ctrl+T presses");

  // Scrolling moves everything above the line up by the same number of rows.
  int scrolled = -1;
  for (int k = 0; k < LineRows && scrolled < 0; ++k) {
    if (prompt_row - k < 1) break;
    bool moved_up = same_cells(after, prompt_row - k, before, prompt_row, StartColumn - 1);
    for (int row = 1; moved_up && row + k < prompt_row; ++row)
      moved_up = same_cells(after, row, before, row + k, TextColumns);
    if (moved_up) scrolled = k;
  }
  if (scrolled < 0) fail(script, "the rows above the line or the prompt changed");
  const int first_row = prompt_row - scrolled;
  const int last_row = std::min(first_row + LineRows - 1, ViewBottomRow);

  // The line's bytes in reading order from the start cell, then blank cells to its last row.
  int row = first_row;
  int column = StartColumn;
  bool cursor_seen = false;
  const vl::TextCursor cursor = w.s.text.cursor();
  std::size_t i = 0;
  for (; row <= last_row && i <= line.size(); ++i) {
    if (cursor.row == row && cursor.column == column) cursor_seen = true;
    if (i < line.size()) {
      if (!shows(after, row, column, static_cast<std::uint8_t>(line[i]), colour))
        fail(script, "a cell of the line does not show the returned line");
    } else if (!shows(after, row, column, ' ', colour)) {
      fail(script, "a cell after the line is not blank");
    }
    if (++column > TextColumns) {
      column = 1;
      ++row;
    }
  }
  if (i < line.size()) fail(script, "the line runs past the rows it may take");
  if (!cursor_seen) fail(script, "the cursor is not on a cell of the line");
  for (; row <= last_row; ++row, column = 1) {
    if (!row_shows(after, row, column, blank_row(colour)))
      fail(script, "a cell after the line is not blank");
  }

  for (int r = last_row + 1; r <= ViewBottomRow; ++r) {
    if (!same_cells(after, r, before, r + scrolled, TextColumns))
      fail(script, "a row below the line changed");
  }

  // Row 30: the function-key labels in the current colour, or blank.
  if (!row_shows(after, FunctionKeyRow, 1, function_key_row(w.s.text.function_key_line(), colour)))
    fail(script, "row 30 does not show the function key line's state");
  world.reset();
  return 0;
}
