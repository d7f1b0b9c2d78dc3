// The line input: editing keys, the cursor mark, wrapping and scrolling, and the number prompt.
#include "services/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "tests/support/screen_rows.h"
#include "tests/support/world.h"

namespace vl {
namespace {

using test::run_to_end;
using test::World;

// With the "? " that input_number adds, the prompt fills columns 1 to 26, so the short answers
// typed below stay on the prompt's row.
const std::string Prompt = " Zadej obtiznost (5-17):";
// The literal is split because a hexadecimal escape takes every hexadecimal digit after it:
// joined, \x82b would be read as one number too large for a char. Byte 82h is é, as in the key
// tests.
const std::string StartAgain =
    "Recommencer depuis le d\x82"
    "but";
const std::string Overflowed = "D\x82passement de capacit\x82";
const std::string Mismatch = "Types incompatibles";
// The value of a lit text pixel in the frame; background pixels are 0.
constexpr int Foreground = 15;

// A world on the graphics screen with the text cursor at (row, column).
struct Desk {
  // The script holds all the keys of the run, so it must be complete before a test calls the
  // editor. The cursor is placed last, and that cell is where the edited line or the prompt
  // starts.
  explicit Desk(const std::string& script, int row = 4, int column = 1) : w(script) {
    w.s.runtime.start();
    w.s.screen.enter_graphics_mode();
    w.s.text.move_cursor(row, column);
  }
  World w;
};

// The tests expect the text without its trailing blanks: a blank row compares equal to "", and
// expected text goes through trimmed() where it may end in blanks.
std::string row_text(World& w, int row) {
  return test::text_row(w.s.screen.frame(), row);
}

// Counts over the whole speaker log of the machine, so a test needs a new Desk for each case to
// count only that case's bells.
int bells(World& w) {
  const auto& log = w.machine.speaker_log();
  return static_cast<int>(std::count_if(log.begin(), log.end(), [](const SpeakerChange& c) {
    return c.kind == SpeakerChange::Kind::bell;
  }));
}

// The pixel (x, y) of the cell at (row, column), x and y from 0.
std::uint8_t cell_pixel(World& w, int row, int column, int x, int y) {
  // Cells are 8 by 16 pixels and rows and columns count from 1: pixel (0, 0) of the cell at (4, 3)
  // is frame pixel (16, 48).
  return w.s.screen.frame().at(8 * (column - 1) + x, 16 * (row - 1) + y);
}

bool glyph_bit(std::uint8_t byte, int x, int y) {
  // The high bit is the leftmost pixel: x = 0 tests 80h and x = 7 tests 01h.
  return (glyph(byte)[y] & (0x80 >> x)) != 0;
}

std::string trimmed(std::string s) {
  // For an empty or all-blank string the search gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string repeat(char c, int n) {
  // A negative n would turn into a huge length in the cast, so callers must pass 0 or more.
  return std::string(static_cast<std::size_t>(n), c);
}

// The script leaves out the final Enter, which the test adds. The position counts from 0, so it
// may equal the length of the line.
struct EditCase {
  const char* what;
  std::string script;
  std::string line;
  int position;  // the edit position when Enter was pressed
};

// Each line is edited at (4, 1) and ended with Enter; the cursor then stands on the cell of the
// edit position and row 4 shows the line.
TEST(LineInput, EditingKeys) {
  // Typing overwrites unless insert mode is on. Right at the end adds a blank: in the Ctrl+] case
  // three moves left reach 0, 9 gives "923" at position 1, and of three moves right the last makes
  // "923 " at 4, where X follows. Tab goes to the next multiple of 8: from 2 to 8, from 8 to 16.
  // Two Ctrl+Left in "ab  cd ef" go from 9 to 7 to 4, so X replaces the c.
  const EditCase cases[] = {
      {"overwrite", "type 123\nkey Home\nkey Right\ntype 9", "193", 2},
      {"insert", "type 123\nkey Home\nkey Right\nkey Ins\ntype 9", "1923", 2},
      {"Ctrl+R inserts", "type 123\nkey Home\nkey Right\nkey Ctrl+R\ntype 9", "1923", 2},
      {"Ins twice", "type 123\nkey Home\nkey Right\nkey Ins\nkey Ins\ntype 9", "193", 2},
      {"Left ends insert", "type 123\nkey Ins\nkey Left\ntype 9", "129", 3},
      {"Ctrl+J ends insert", "type 123\nkey Home\nkey Ins\nkey Ctrl+J\ntype 9", "923", 1},
      {"insert mode survives typing", "type 13\nkey Left\nkey Ins\ntype 2\ntype 2", "1223", 3},
      {"Backspace at 0", "type 123\nkey Home\nkey Backspace", "23", 0},
      {"Backspace inside", "type 123\nkey Left\nkey Backspace", "13", 1},
      {"Backspace on empty", "key Backspace", "", 0},
      {"Ctrl+H", "type 123\nkey Ctrl+H", "12", 2},
      {"Del", "type 123\nkey Home\nkey Del", "23", 0},
      {"Del at end", "type 12\nkey Del", "12", 2},
      {"Right at end", "type 12\nkey Right", "12 ", 3},
      {"Left at 0", "type 12\nkey Home\nkey Left\ntype 9", "92", 1},
      {"Home and End", "type 123\nkey Home\nkey End\ntype 4", "1234", 4},
      {"Ctrl+K and Ctrl+N", "type 123\nkey Ctrl+K\ntype 9\nkey Ctrl+N\ntype 4", "9234", 4},
      {"Ctrl+End", "type 12345\nkey Home\nkey Right\nkey Right\nkey Ctrl+End", "12", 2},
      {"Ctrl+E", "type 12345\nkey Left\nkey Ctrl+E", "1234", 4},
      {"Esc", "type 123\nkey Esc", "", 0},
      {"Ctrl+U", "type 123\nkey Ctrl+U\ntype 7", "7", 1},
      {"Ctrl+Left twice", "type ab  cd ef\nkey Ctrl+Left\nkey Ctrl+Left\ntype X", "ab  Xd ef", 5},
      {"Ctrl+B inside a word", "type abc\nkey Left\nkey Ctrl+B\ntype X", "Xbc", 1},
      {"Ctrl+Right", "type ab  cd ef\nkey Home\nkey Ctrl+Right\ntype X", "ab  Xd ef", 5},
      {"Ctrl+F stops at the end", "type ab..\nkey Home\nkey Ctrl+F\nkey Ctrl+F\ntype X", "ab..X",
       5},
      {"Tab", "type 12\\t3", "12      3", 9},
      {"Tab at a multiple of 8", "type 12345678\\tX", "12345678        X", 17},
      {"Up", "type 12\nkey Up\ntype 3", "123", 3},
      {"F5", "type 12\nkey F5\ntype 3", "123", 3},
      {"keypad Enter", "type 12\nkey KPEnter\ntype 9", "12", 2},
      {"Ctrl+M", "type 12\nkey Home\nkey Ctrl+M\ntype 9", "12", 0},
      {"Ctrl+] and Ctrl+\\", "type 123\\x1d\\x1d\\x1d9\\x1c\\x1c\\x1cX", "923 X", 5},
      {"Enter inside the line", "type 123\nkey Left\nkey Left", "123", 1},
      {"control characters are entered", "type 1\nkey Ctrl+A\nkey Ctrl+Z", "1\x01\x1a", 3},
      {"Ctrl+Backspace is code 127", "type 1\\x7f", "1\x7f", 2},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the script already ends the line, as with the keypad Enter or Ctrl+M, the keys after
    // that are left unread and must not show in the result.
    Desk d(c.script + "\nkey Enter");
    EXPECT_EQ(d.w.s.input.edit_line(), c.line);
    EXPECT_EQ(row_text(d.w, 4), trimmed(c.line));
    // The line starts in column 1 and the furthest position is 17, so no case wraps and the column
    // is simply one more than the position.
    EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{4, 1 + c.position}));
  }
}

struct BellCase {
  const char* key;
  int bells;
};

TEST(LineInput, RefusedKeysRingTheBellAndChangeNothing) {
  // Plain function keys are ignored in silence, but with Shift or Ctrl they ring. Ins and Ctrl+J
  // are silent because they only affect insert mode, which leaves the line as it is.
  const BellCase cases[] = {
      {"Up", 1},        {"Down", 1},      {"PgUp", 1},      {"PgDn", 1},   {"Ctrl+Home", 1},
      {"Ctrl+PgUp", 1}, {"Ctrl+PgDn", 1}, {"Shift+Tab", 1}, {"Alt+X", 1},  {"Alt+5", 1},
      {"Shift+F1", 1},  {"Ctrl+F12", 1},  {"Ctrl+G", 1},    {"Ctrl+L", 1}, {"Ctrl+2", 1},
      {"F1", 0},        {"F5", 0},        {"F10", 0},       {"F11", 0},    {"F12", 0},
      {"Ins", 0},       {"Ctrl+J", 0},
  };
  for (const BellCase& c : cases) {
    SCOPED_TRACE(c.key);
    Desk d(std::string("type 12\nkey ") + c.key + "\nkey Enter");
    EXPECT_EQ(d.w.s.input.edit_line(), "12");
    EXPECT_EQ(row_text(d.w, 4), "12");
    EXPECT_EQ(bells(d.w), c.bells);
  }
}

TEST(LineInput, BellWaitsUntilNoToneSounds) {
  // Up is the only refused key here, so the first bell in the log belongs to it. The tone starts
  // before the editor reads that key, which makes the bell fall due while the tone still sounds.
  Desk d("key Up\nkey Enter");
  d.w.s.tones.play_tone(440, 9.0f);  // about half a second
  d.w.s.input.edit_line();
  const auto& log = d.w.machine.speaker_log();
  const auto bell = std::find_if(log.begin(), log.end(), [](const SpeakerChange& c) {
    return c.kind == SpeakerChange::Kind::bell;
  });
  // The iterator is dereferenced below, so a missing bell has to stop the test here.
  ASSERT_NE(bell, log.end());
  const auto off = std::find_if(log.begin(), log.end(), [](const SpeakerChange& c) {
    return c.kind == SpeakerChange::Kind::off;
  });
  ASSERT_NE(off, log.end());
  // The first off entry ends the tone; the bell may come at the same moment but no earlier.
  EXPECT_GE(bell->at, off->at);
}

struct FullLineCase {
  const char* what;
  std::string script;  // edited at (1, 1), ended with Enter
  std::string line;
  int bells;
};

// The line holds 255 bytes: a key that would make it longer is refused with the bell; a group of
// keys typed ahead that does not fit is refused whole, keys typed one at a time until it is full.
TEST(LineInput, LineHoldsAtMost255Bytes) {
  // One line is exactly at the limit, the other has room for 5 more bytes.
  const std::string full = repeat('x', 255);
  const std::string start = repeat('a', 250);
  std::string one_at_a_time = "type " + start;
  // The idle before each b keeps the ten from forming one group. The first five bring the line
  // from 250 to 255 bytes, and the other five are refused one by one, hence 5 bells.
  for (int i = 0; i < 10; ++i) one_at_a_time += "\nidle\ntype b";
  // What counts is the length that would result. Overwriting keeps 255 and is allowed; inserting,
  // or Right adding its blank at the end, would make 256. The group of ten would make 260, so none
  // of it is entered and the bell rings once, though five of its bytes would have fitted.
  const FullLineCase cases[] = {
      {"one more byte is refused", "type " + full + "\nidle\ntype y", full, 1},
      {"overwriting inside a full line is not", "type " + full + "\nkey Home\ntype y",
       "y" + repeat('x', 254), 0},
      {"Right at the end of a full line", "type " + full + "\nkey Right", full, 1},
      {"insert into a full line", "type " + full + "\nkey Home\nkey Ins\ntype y", full, 1},
      {"a group typed ahead together", "type " + start + "\nidle\ntype bbbbbbbbbb", start, 1},
      {"typed one at a time", one_at_a_time + "\nidle", start + "bbbbb", 5},
  };
  for (const FullLineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // From (1, 1) 255 bytes take three full rows and 15 cells of the fourth, so nothing scrolls.
    Desk d(c.script + "\nkey Enter", 1);
    EXPECT_EQ(d.w.s.input.edit_line(), c.line);
    EXPECT_EQ(bells(d.w), c.bells);
  }
}

TEST(LineInput, EscBlanksTheCellsOfTheLine) {
  Desk d("type 123\nkey Esc\nkey Enter", 4, 10);
  EXPECT_EQ(d.w.s.input.edit_line(), "");
  EXPECT_EQ(row_text(d.w, 4), "");
  // The digits stood in columns 10 to 12. Checking every pixel also shows that no cursor mark is
  // left in column 10, where the edit position ends up.
  for (int column = 10; column <= 12; ++column) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(cell_pixel(d.w, 4, column, x, y), 0);
    }
  }
  EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{4, 10}));
}

TEST(LineInput, FunctionKeyLineOnRow30) {
  std::string labels(80, ' ');
  // Ten fields of 8 columns: key 3 has its digit at index 16, which is column 17. Adding to '0'
  // works for one digit only, so the 10 at index 72 is written by hand.
  for (int key = 1; key <= 9; ++key) labels[static_cast<std::size_t>(8 * (key - 1))] = '0' + key;
  labels[72] = '1';
  labels[73] = '0';
  labels = trimmed(labels);
  {
    // Ctrl+T is a command to the editor: it switches the labels on without entering a character or
    // moving the edit position.
    Desk d("type 5\nkey Ctrl+T\nkey Enter");
    EXPECT_EQ(d.w.s.input.edit_line(), "5");
    EXPECT_TRUE(d.w.s.text.function_key_line());
    EXPECT_EQ(row_text(d.w, 30), labels);
    EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{4, 2}));
    // The digit 1 is drawn in the foreground colour.
    bool inked = false;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t expected = glyph_bit('1', x, y) ? Foreground : 0;
        ASSERT_EQ(cell_pixel(d.w, 30, 1, x, y), expected);
        // Guards against a blank glyph, with which every comparison above would pass although
        // nothing was drawn.
        inked = inked || expected != 0;
      }
    }
    EXPECT_TRUE(inked);
  }
  {
    // A second Ctrl+T switches the labels off again and must leave the row blank.
    Desk d("key Ctrl+T\nkey Ctrl+T\nkey Enter");
    d.w.s.input.edit_line();
    EXPECT_FALSE(d.w.s.text.function_key_line());
    EXPECT_EQ(row_text(d.w, 30), "");
    for (int x = 0; x < ScreenWidth; ++x) {
      // Row 30 begins at pixel row 16 * 29 = 464.
      for (int y = 464; y < ScreenHeight; ++y) ASSERT_EQ(d.w.s.screen.frame().at(x, y), 0);
    }
  }
}

// Only the listed rows are compared; the row numbers and the cursor are those after any scrolling.
struct WrapCase {
  const char* what;
  std::string script;
  int row, column;  // where the line starts
  std::string line;
  std::vector<std::pair<int, std::string>> rows;  // rows of the screen after Enter
  TextCursor cursor;
  bool marked = false;  // an 'M' at (10, 1) before the line, to show a scroll moving it
};

// Each line is ended with Enter; the rows show it wrapped, scrolled up as needed, and the cursor
// stands on the cell of the edit position.
TEST(LineInput, WrapsAtColumn80AndScrollsOnRow29) {
  // From column 75 six characters fit, so "0123456789" breaks after the 5 and the cursor ends at
  // (5, 5). On row 29 the same break scrolls the text up one row: the M goes from row 10 to 9 and
  // the line's start to row 28, so after Home the X must land at (28, 75). In the last case the
  // tenth character fills column 80 and scrolls once; End returns to that place without a second
  // scroll.
  const WrapCase cases[] = {
      {"a line wraps at column 80",
       "type 0123456789\nkey Enter",
       4,
       75,
       "0123456789",
       {{4, repeat(' ', 74) + "012345"}, {5, "6789"}},
       {5, 5}},
      {"moving across rows and editing a wrapped line",
       "type 0123456789\nkey Home\nkey Right\nkey Ins\ntype X\nkey Enter",
       4,
       75,
       "0X123456789",
       {{4, repeat(' ', 74) + "0X1234"}, {5, "56789"}},
       {4, 77}},
      {"a line ending in column 80 puts the cursor on the next row",
       "type 0123456789\nkey Enter",
       4,
       71,
       "0123456789",
       {{4, repeat(' ', 70) + "0123456789"}, {5, ""}},
       {5, 1}},
      {"a line on row 29 scrolls and its start moves up",
       "type 0123456789\nkey Home\ntype X\nkey Enter",
       29,
       75,
       "X123456789",
       {{9, "M"}, {28, repeat(' ', 74) + "X12345"}, {29, "6789"}},
       {28, 76},
       true},
      {"the end of a line filling row 29 scrolls once",
       "type 0123456789\nkey Home\nkey End\nkey Enter",
       29,
       71,
       "0123456789",
       {{28, repeat(' ', 70) + "0123456789"}, {29, ""}},
       {29, 1}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A marked case begins at (10, 1) to put the M there, and the cursor goes to the line's own
    // start afterwards.
    Desk d(c.script, c.marked ? 10 : c.row, c.marked ? 1 : c.column);
    if (c.marked) {
      d.w.s.text.put_char('M');
      d.w.s.text.move_cursor(c.row, c.column);
    }
    EXPECT_EQ(d.w.s.input.edit_line(), c.line);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(row_text(d.w, row), text) << "row " << row;
    EXPECT_EQ(d.w.s.text.cursor(), c.cursor);
  }
}

// When the script is used up the machine closes inside the key wait, with the mark shown.
TEST(LineInput, CursorMarkWhileWaiting) {
  {
    SCOPED_TRACE("overwrite mode on a blank cell: all 128 pixels");
    // No Enter follows, so the editor is still waiting when the keys run out. The mark is then at
    // edit position 2, which is column 3.
    Desk d("type 12");
    EXPECT_EQ(run_to_end([&] { d.w.s.input.edit_line(); }), 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(cell_pixel(d.w, 4, 3, x, y), Foreground);
    }
  }
  {
    SCOPED_TRACE("overwrite mode on a character: the glyph inverted");
    Desk d("type 12\nkey Left");
    EXPECT_EQ(run_to_end([&] { d.w.s.input.edit_line(); }), 0);
    for (int y = 0; y < 16; ++y) {
      // Left puts the mark on the 2, whose lit pixels turn to 0 while the rest of the cell is lit.
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(cell_pixel(d.w, 4, 2, x, y), glyph_bit('2', x, y) ? 0 : Foreground);
    }
  }
  {
    SCOPED_TRACE("insert mode: the lower half block");
    Desk d("type 12\nkey Ins");
    EXPECT_EQ(run_to_end([&] { d.w.s.input.edit_line(); }), 0);
    int marked = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool set = glyph_bit(0xDC, x, y);
        ASSERT_EQ(cell_pixel(d.w, 4, 3, x, y), set ? Foreground : 0);
        marked += set;
      }
    }
    // A glyph neither empty nor full proves that this mark differs from both a plain blank cell
    // and the full block of overwrite mode.
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, 128);
  }
}

TEST(LineInput, MarkIsRemovedBeforeAKeyActs) {
  // Each idle lets the editor wait and show its mark, in turn in columns 2, 3, 2 and 3. A mark not
  // taken away before the next key would remain in one of the cells checked below.
  Desk d("type 1\nidle\ntype 2\nidle\nkey Left\nidle\nkey Right\nidle\nkey Enter");
  EXPECT_EQ(d.w.s.input.edit_line(), "12");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(cell_pixel(d.w, 4, 1, x, y), glyph_bit('1', x, y) ? Foreground : 0);
      ASSERT_EQ(cell_pixel(d.w, 4, 2, x, y), glyph_bit('2', x, y) ? Foreground : 0);
      ASSERT_EQ(cell_pixel(d.w, 4, 3, x, y), 0);
    }
  }
}

TEST(LineInput, CtrlCEndsTheProgramAfterTheLine) {
  // Home puts the edit position at 0, yet the message must follow the 2: it is written after the
  // end of the line, not at the cursor.
  Desk d("type 12\nkey Home\nkey Ctrl+C", 4, 1);
  EXPECT_EQ(run_to_end([&] { d.w.s.input.edit_line(); }), 0);
  EXPECT_EQ(row_text(d.w, 4), "12*Rupture*");
}

TEST(LineInput, BreakKeyWhileWaitingEndsTheProgram) {
  // Enter comes only after a further wait. Had the break key not ended the program, the line would
  // be accepted and row 4 would show just "12".
  Desk d("type 12\nidle\nkey Ctrl+Break\nwait 100\nkey Enter", 4, 1);
  EXPECT_EQ(run_to_end([&] { d.w.s.input.edit_line(); }), 0);
  EXPECT_EQ(row_text(d.w, 4), "12*Rupture*");
}

TEST(InputNumber, AcceptedLineAtTheGamePrompt) {
  // The doubled backslash leaves \r for the key script, which turns it into Enter.
  Desk d("type 12\\r");
  EXPECT_EQ(d.w.s.input.input_number(Prompt, true, true), 12.0f);
  EXPECT_EQ(row_text(d.w, 4), Prompt + "? 12");
  EXPECT_EQ(row_text(d.w, 5), "");
  EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{5, 1}));
}

TEST(InputNumber, ValuesOfSimpleLines) {
  // Blanks are skipped even between digits, so "1 0" is 10. A line with no digits before an
  // exponent, such as a lone sign, a point or E5, counts as 0 and is not rejected. &H reads
  // hexadecimal, and a whole number may end in %.
  const std::pair<std::string, float> cases[] = {
      {"\\r", 0.0f},     {"   \\r", 0.0f},    {"-\\r", 0.0f},     {".\\r", 0.0f},  {"E5\\r", 0.0f},
      {"1 0\\r", 10.0f}, {" +7.5 \\r", 7.5f}, {"&H10\\r", 16.0f}, {"5%\\r", 5.0f},
  };
  for (const auto& [typed, value] : cases) {
    SCOPED_TRACE(typed);
    Desk d("type " + typed);
    EXPECT_EQ(d.w.s.input.input_number(Prompt, true, true), value);
    EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{5, 1}));
  }
}

TEST(InputNumber, PromptEndingInColumn80) {
  // 78 characters and "? " make exactly 80 columns, so the answer starts at (5, 1) and Enter takes
  // the cursor to row 6.
  const std::string prompt = repeat('P', 78);
  Desk d("type 7\\r");
  EXPECT_EQ(d.w.s.input.input_number(prompt, true, true), 7.0f);
  EXPECT_EQ(row_text(d.w, 4), prompt + "?");
  EXPECT_EQ(row_text(d.w, 5), "7");
  EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{6, 1}));
}

struct RejectCase {
  std::string typed;
  std::string error;  // empty: the line is just not a number
};

TEST(InputNumber, RejectedLinesAreAnsweredAndAskedAgain) {
  // 1E39 is beyond the largest float, about 3.4E38, and 1E400 beyond a double too; both must give
  // the overflow message. With % at the end, a fraction or a number as large as 40000 is a type
  // mismatch instead.
  const RejectCase cases[] = {
      {"abc", ""},          {"5,6", ""},           {"5x", ""},         {"1.2.3", ""},
      {"1E39", Overflowed}, {"1E400", Overflowed}, {"5.5%", Mismatch}, {"40000%", Mismatch},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // The second line answers the repeated prompt; without it the script would run out while the
    // editor waits.
    Desk d("type " + c.typed + "\\r\ntype 5\\r");
    EXPECT_EQ(d.w.s.input.input_number(Prompt, true, true), 5.0f);
    EXPECT_EQ(row_text(d.w, 4), Prompt + "? " + c.typed);
    EXPECT_EQ(row_text(d.w, 5), "");
    // Without an error message the request to start again is on row 6, the new prompt on 7 and the
    // cursor on 8; with one, each is a row lower.
    int row = 6;
    if (!c.error.empty()) {
      EXPECT_EQ(row_text(d.w, row++), c.error);
    }
    EXPECT_EQ(row_text(d.w, row++), StartAgain);
    EXPECT_EQ(row_text(d.w, row++), Prompt + "? 5");
    EXPECT_EQ(d.w.s.text.cursor(), (TextCursor{row, 1}));
  }
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

// With the printer copy on, the printer gets the prompt and the line as entered, once, not
// every redraw of the editor's cells.
TEST(LineInputPrinter, CopiesTheEnteredLineOnce) {
  // \b deletes the 9 before the 2 is typed. A copy made key by key would contain that 9, while the
  // finished line is just "12".
  Desk d("key Ctrl+PrtSc\nidle\ntype 19\\b2\\r");
  EXPECT_EQ(d.w.s.input.input_number(" P:", true, true), 12.0f);
  EXPECT_TRUE(d.w.s.runtime.printer_echo());
  // The key was taken while the editor waited, after the prompt had been written.
  EXPECT_EQ(d.w.machine.printer_output(), "12\r\n");
}

}  // namespace
}  // namespace vl
