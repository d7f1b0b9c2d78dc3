// The numeric line input: the prompt, the line editor and the re-asking on bad input.
#include "services/line_input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/font.h"
#include "platform/pc_codes.h"

namespace vl {
namespace {

constexpr std::size_t MaxLineLength = 255;
constexpr std::size_t MaxTypedGroup = 16;
constexpr int ViewBottomRow = TextRows - 1;  // the last row that scrolls
constexpr int FunctionKeyRow = TextRows;
constexpr std::uint8_t LowerHalfBlock = 0xDC;

constexpr std::string_view StartAgain =
    "Recommencer depuis le d\x82"
    "but";

enum class Action {
  type,  // the key's byte is entered
  enter,
  backspace,
  del,
  left,
  right,
  home,
  end,
  word_left,
  word_right,
  cut,
  clear,
  toggle_insert,
  tab,
  nothing,
  function_key_line,
  brk,
  silent,  // dropped without a bell
  refuse,  // dropped with the bell
};

// What each extended key does; the ones not named ring the bell.
constexpr std::array<Action, 256> ExtendedActions = [] {
  std::array<Action, 256> actions{};
  actions.fill(Action::refuse);
  actions[bios::Home] = Action::home;
  actions[bios::Left] = Action::left;
  actions[bios::Right] = Action::right;
  actions[bios::End] = Action::end;
  actions[bios::Ins] = Action::toggle_insert;
  actions[bios::Del] = Action::del;
  actions[bios::CtrlLeft] = Action::word_left;
  actions[bios::CtrlRight] = Action::word_right;
  actions[bios::CtrlEnd] = Action::cut;
  for (int f = bios::F1; f <= bios::F10; ++f) actions[static_cast<std::size_t>(f)] = Action::silent;
  actions[bios::F11] = Action::silent;
  actions[bios::F12] = Action::silent;
  return actions;
}();

// What each control character does (Ctrl with a letter, Enter, Esc, ...); the rest are typed.
constexpr std::array<Action, 32> ControlActions = [] {
  std::array<Action, 32> actions{};
  actions.fill(Action::type);
  actions[2] = Action::word_left;   // Ctrl+B
  actions[3] = Action::brk;         // Ctrl+C
  actions[5] = Action::cut;         // Ctrl+E
  actions[6] = Action::word_right;  // Ctrl+F
  for (int refused : {7, 12, 30, 31}) actions[static_cast<std::size_t>(refused)] = Action::refuse;
  actions[8] = Action::backspace;
  actions[9] = Action::tab;
  actions[10] = Action::nothing;  // Ctrl+Enter
  actions[11] = Action::home;     // Ctrl+K
  actions[13] = Action::enter;
  actions[14] = Action::end;                // Ctrl+N
  actions[18] = Action::toggle_insert;      // Ctrl+R
  actions[20] = Action::function_key_line;  // Ctrl+T
  actions[21] = Action::clear;              // Ctrl+U
  actions[27] = Action::clear;              // Esc
  actions[28] = Action::right;
  actions[29] = Action::left;
  return actions;
}();

Action classify(const Text& key) {
  if (key.size() == 2) return ExtendedActions[static_cast<std::uint8_t>(key[1])];
  const auto byte = static_cast<std::uint8_t>(key[0]);
  return byte < ControlActions.size() ? ControlActions[byte] : Action::type;
}

// Keys that leave insert mode before they act.
bool ends_insert_mode(Action a) {
  switch (a) {
    case Action::enter:
    case Action::left:
    case Action::right:
    case Action::home:
    case Action::end:
    case Action::word_left:
    case Action::word_right:
    case Action::cut:
    case Action::clear:
    case Action::nothing:
    case Action::brk:
      return true;
    default:
      return false;
  }
}

bool is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Cell {
  int row = 0;
  int column = 0;
};

// One line being edited and the screen cells it stands in. The line fills consecutive cells
// from where typing began, continuing at column 1 of the next row; each screen row it has used
// is remembered, because scrolling moves those rows up under it.
class LineEditor {
 public:
  LineEditor(LineInput& input, Runtime& runtime, Screen& screen, TextService& text)
      : input_(input), runtime_(runtime), screen_(screen), text_(text) {}

  std::string run();

 private:
  Text wait_for_key();
  bool act(Action action);  // true when the line is complete
  void enter_bytes(std::string_view bytes);
  void change_from(std::size_t first, std::size_t old_length);

  std::size_t first_row_cells() const { return static_cast<std::size_t>(81 - start_column_); }
  std::size_t row_index(std::size_t i) const {
    return i < first_row_cells() ? 0 : 1 + (i - first_row_cells()) / TextColumns;
  }
  Cell cell(std::size_t i) const;
  void write_at(std::size_t i, std::uint8_t byte);
  void open_row(std::size_t i);
  void show_position();
  void toggle_mark();
  void draw_function_key_line();

  LineInput& input_;
  Runtime& runtime_;
  Screen& screen_;
  TextService& text_;

  std::string line_;
  std::size_t pos_ = 0;
  bool insert_mode_ = false;
  int start_column_ = 1;
  std::vector<int> rows_;  // the screen row of each row of the line, first row first
};

Cell LineEditor::cell(std::size_t i) const {
  const std::size_t r = row_index(i);
  const int column = r == 0 ? start_column_ + static_cast<int>(i)
                            : 1 + static_cast<int>((i - first_row_cells()) % TextColumns);
  return {rows_[r], column};
}

// Draws byte i of the line; the first byte of a row not used yet opens that row below the
// line's last one, scrolling the view as a line break does there.
void LineEditor::write_at(std::size_t i, std::uint8_t byte) {
  open_row(i);
  const Cell c = cell(i);
  if (c.row < 1) return;  // scrolled away above the screen
  screen_.draw_glyph(c.row, c.column, byte, screen_.foreground_colour());
}

void LineEditor::open_row(std::size_t i) {
  if (row_index(i) >= rows_.size()) {
    const int last = rows_.back();
    int row = last + 1;
    if (last >= ViewBottomRow) {
      text_.scroll_view();
      for (int& r : rows_) {
        if (r <= ViewBottomRow) --r;
      }
      row = ViewBottomRow;
    }
    rows_.push_back(row);
  }
}

// The cursor goes to the cell of the edit position, opening the next row when the position
// lies just past a full row.
void LineEditor::show_position() {
  if (row_index(pos_) >= rows_.size())
    write_at(pos_, pos_ < line_.size() ? static_cast<std::uint8_t>(line_[pos_]) : ' ');
  const Cell c = cell(pos_);
  screen_.set_text_cursor({c.row, c.column});
  screen_.present();
}

// Exclusive-or of the foreground colour: a second call restores the cell.
void LineEditor::toggle_mark() {
  static constexpr std::uint8_t WholeCell[GlyphHeight] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF};
  const Cell c = cell(pos_);
  if (c.row < 1) return;
  screen_.xor_cell(c.row, c.column, insert_mode_ ? glyph(LowerHalfBlock) : WholeCell,
                   screen_.foreground_colour());
  screen_.present();
}

void LineEditor::draw_function_key_line() {
  const bool on = text_.function_key_line();
  const int colour = on ? screen_.foreground_colour() : 0;
  for (int column = 1; column <= TextColumns; ++column) {
    std::uint8_t byte = ' ';
    if (on) {
      const int field = (column - 1) / 8 + 1;  // function key 1 to 10
      const int at = (column - 1) % 8;
      if (field < 10 && at == 0) byte = static_cast<std::uint8_t>('0' + field);
      if (field == 10 && at < 2) byte = at == 0 ? '1' : '0';
    }
    screen_.draw_glyph(FunctionKeyRow, column, byte, colour);
  }
  screen_.present();
}

// Waits for a key with the mark shown; the break check runs on every pass of the wait.
Text LineEditor::wait_for_key() {
  KeyQueue& queue = runtime_.machine().key_queue();
  if (queue.empty()) {
    toggle_mark();
    while (queue.empty()) {
      runtime_.break_check();
      runtime_.wait(WaitFor::line_edit);
    }
    toggle_mark();
  }
  return text_.poll_key();
}

// Brings the screen up to date after a change that starts at byte `first`.
// The cells from `first` on are drawn a row of the line at a time: the line's bytes, then blanks
// up to the old length.
void LineEditor::change_from(std::size_t first, std::size_t old_length) {
  const std::size_t end = std::max(line_.size(), old_length);
  std::array<char, TextColumns> run;
  for (std::size_t i = first; i < end;) {
    open_row(i);
    const std::size_t r = row_index(i);
    const std::size_t row_end = first_row_cells() + r * TextColumns;  // first cell of the next row
    const std::size_t n = std::min(end, row_end) - i;
    const std::size_t from_line = i < line_.size() ? std::min(n, line_.size() - i) : 0;
    if (from_line > 0) std::memcpy(run.data(), line_.data() + i, from_line);
    std::memset(run.data() + from_line, ' ', n - from_line);
    const Cell c = cell(i);
    if (c.row >= 1)  // else scrolled away above the screen
      screen_.draw_glyphs(c.row, c.column, std::string_view(run.data(), n),
                          screen_.foreground_colour());
    i += n;
  }
  show_position();
}

void LineEditor::enter_bytes(std::string_view bytes) {
  const std::size_t n = bytes.size();
  const std::size_t old_length = line_.size();
  const std::size_t new_length = insert_mode_ ? old_length + n : std::max(old_length, pos_ + n);
  if (new_length > MaxLineLength) {
    input_.bell();
    return;
  }
  if (insert_mode_)
    line_.insert(pos_, bytes);
  else
    line_.replace(pos_, std::min(n, old_length - pos_), bytes);
  const std::size_t first = pos_;
  pos_ += n;
  change_from(first, old_length);
}

bool LineEditor::act(Action action) {
  if (ends_insert_mode(action)) insert_mode_ = false;
  const std::size_t old_length = line_.size();
  switch (action) {
    case Action::type:  // entered by run()
    case Action::nothing:
    case Action::silent:
      break;
    case Action::refuse:
      input_.bell();
      break;
    case Action::enter:
      change_from(pos_, old_length);
      return true;
    case Action::backspace:
      if (line_.empty()) break;
      if (pos_ > 0) --pos_;
      line_.erase(pos_, 1);
      change_from(pos_, old_length);
      break;
    case Action::del:
      if (pos_ == line_.size()) break;
      line_.erase(pos_, 1);
      change_from(pos_, old_length);
      break;
    case Action::left:
      if (pos_ > 0) --pos_;
      show_position();
      break;
    case Action::right:
      if (pos_ == line_.size()) {
        enter_bytes(" ");
      } else {
        ++pos_;
        show_position();
      }
      break;
    case Action::home:
      pos_ = 0;
      show_position();
      break;
    case Action::end:
      pos_ = line_.size();
      show_position();
      break;
    case Action::word_left:
      while (pos_ > 0 && !is_word_byte(line_[pos_ - 1])) --pos_;
      while (pos_ > 0 && is_word_byte(line_[pos_ - 1])) --pos_;
      show_position();
      break;
    case Action::word_right:
      while (pos_ < line_.size() && is_word_byte(line_[pos_])) ++pos_;
      while (pos_ < line_.size() && !is_word_byte(line_[pos_])) ++pos_;
      show_position();
      break;
    case Action::cut:
      line_.resize(pos_);
      change_from(pos_, old_length);
      break;
    case Action::clear:
      line_.clear();
      pos_ = 0;
      change_from(0, old_length);
      break;
    case Action::toggle_insert:
      insert_mode_ = !insert_mode_;
      break;
    case Action::tab:
      enter_bytes(std::string(8 - pos_ % 8, ' '));
      break;
    case Action::function_key_line:
      text_.set_function_key_line(!text_.function_key_line());
      draw_function_key_line();
      break;
    case Action::brk:
      pos_ = line_.size();
      show_position();
      runtime_.break_end();
  }
  return false;
}

std::string LineEditor::run() {
  TextCursor cursor = text_.cursor();
  if (cursor.column > TextColumns) {
    // The prompt filled its row: typing starts at column 1 of the next one.
    text_.put_char(' ');
    cursor = text_.cursor();
    --cursor.column;
    screen_.set_text_cursor(cursor);
  }
  start_column_ = cursor.column;
  rows_.assign(1, cursor.row);

  std::optional<Text> pending;
  for (;;) {
    Text key = pending ? *pending : wait_for_key();
    pending.reset();
    if (key.empty()) continue;  // a key that poll_key drops
    const Action action = classify(key);
    if (action != Action::type) {
      if (act(action)) return line_;
      continue;
    }
    // Characters typed ahead are entered together, up to 16, before any editing key acts.
    std::string group(1, key[0]);
    while (group.size() < MaxTypedGroup && !runtime_.machine().key_queue().empty()) {
      Text next = text_.poll_key();
      if (next.empty()) continue;
      if (classify(next) != Action::type) {
        pending = std::move(next);
        break;
      }
      group += next[0];
    }
    enter_bytes(group);
  }
}

}  // namespace

LineInput::LineInput(Runtime& runtime, Screen& screen, TextService& text, Tones& tones)
    : runtime_(runtime), screen_(screen), text_(text), tones_(tones) {}

void LineInput::bell() {
  while (tones_.engine_on()) runtime_.wait(WaitFor::bell);
  runtime_.machine().bell();
}

std::string LineInput::edit_line() {
  std::string line = LineEditor(*this, runtime_, screen_, text_).run();
  // The printer gets the line as it was entered, once: the editor's redraws of its cells would
  // print every correction again.
  if (runtime_.printer_echo()) runtime_.machine().printer_write(line);
  return line;
}

float LineInput::input_number(std::string_view prompt, bool with_question_mark,
                              bool end_with_new_line) {
  const auto write = [this](std::string_view bytes) { text_.put_text(bytes); };
  for (;;) {
    write(prompt);
    if (with_question_mark) write("? ");
    const std::string line = edit_line();
    if (end_with_new_line) text_.new_line();
    const ParseResult result = parse_number(line);
    if (result.kind == ParseResult::Kind::number) return result.value;
    text_.new_line();
    if (result.kind == ParseResult::Kind::error) {
      write(error_message(result.error));
      text_.new_line();
    }
    write(StartAgain);
    text_.new_line();
  }
}

}  // namespace vl
