/*
 * Drives the text service of a headless world and checks the result in the frame's pixels, its
 * text record, the cursor, and the console or printer output. A shared fixture switches to
 * graphics mode first, because without that console text goes to the machine and not to the frame.
 * Refused arguments end the program, so those calls run inside run_to_end, which turns the end
 * into an exit status. Tests of poll_key push key pairs straight into the machine's queue, or let
 * a script deliver them during an idle. Rows and columns count from 1, and a cell is 8 pixels wide
 * and 16 high.
 */
#include "services/text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/pc_keyboard.h"
#include "tests/support/screen_rows.h"
#include "tests/support/world.h"

namespace vl {
namespace {

using test::World;
// Whole rows, blanks included: the blank cells must hold the blank character.
constexpr auto row_text = test::row_cells;

// A cell that was never written is recorded as 0, so comparing with this value also tells a
// blanked cell from an untouched one.
constexpr int Blank = 0x20;

// `text` at `column` of an otherwise blank row.
std::string blank_row_with(const std::string& text, int column = 1) {
  // The result stays 80 characters long only while the text fits. "ab" at column 5 replaces
  // indexes 4 and 5, but a text running past column 80 would lengthen the string and match no row.
  std::string row(TextColumns, static_cast<char>(Blank));
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// The sequence repeats after 26, so a lost or shifted character shows up in the comparison. Index
// 80 is 80 % 26 = 2, so the second row of a 100-letter text starts with 'C'.
std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

// True when the cell shows exactly the glyph of `byte` in `colour` on colour 0.
bool cell_shows(const Frame& f, int row, int column, std::uint8_t byte, int colour) {
  // The glyph is 16 bytes, one for each pixel line from the top down.
  const std::uint8_t* g = glyph(byte);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      // The top bit is the leftmost pixel. Clear bits must show colour 0, so a cell that let the
      // drawing behind it through fails here.
      const int want = (g[y] & (0x80 >> x)) ? colour : 0;
      if (f.at(8 * (column - 1) + x, 16 * (row - 1) + y) != want) return false;
    }
  return true;
}

// Every pixel of the cell has `colour`.
bool cell_filled(const Frame& f, int row, int column, int colour) {
  // Row 3, column 6 covers x 40 to 47 and y 32 to 47.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      if (f.at(8 * (column - 1) + x, 16 * (row - 1) + y) != colour) return false;
  return true;
}

// GoogleTest builds a new fixture for each test, so no cursor position, colour or drawing carries
// over. Tests that set no colour expect text in colour 15.
struct GraphicsWorld : ::testing::Test {
  GraphicsWorld() { w.s.screen.enter_graphics_mode(); }
  const Frame& frame() const { return w.s.screen.frame(); }
  TextCursor cursor() { return w.s.text.cursor(); }
  World w;
};

// Rows beyond those listed are not compared, so a case names just the rows it cares about.
struct WrapCase {
  int start_column;
  int length;
  std::vector<std::string> rows;  // expected rows 1.. of the text record
  TextCursor end;
};

// GraphicsWorld already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class PrintLineWrap : public GraphicsWorld, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(PrintLineWrap, PlacesTheTextAndTheCursor) {
  const WrapCase& c = GetParam();
  // Whatever stands before the start column stays as it was.
  const std::string before(static_cast<std::size_t>(c.start_column - 1), '.');
  // Characters written one by one leave the line open, which puts the cursor at the start column
  // of row 1. For start column 1 the string is empty and nothing is written.
  for (char ch : before) w.s.text.put_char(static_cast<std::uint8_t>(ch));
  ASSERT_EQ(cursor(), (TextCursor{1, c.start_column}));

  w.s.text.print_line(letters(c.length));

  // The text record is compared before the cursor, and the trace names the row, since several rows
  // can differ in one case.
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(row_text(frame(), static_cast<int>(i + 1)), c.rows[i]);
  }
  EXPECT_EQ(cursor(), c.end);
}

// Fills columns 1 to 74, as the test does before a start at column 75, which leaves 80 - 74 = 6
// cells.
const std::string Dots74(74, '.');

// With 100 letters from column 1, 80 fill row 1, the other 20 go to row 2, and the closing line
// break puts the cursor on row 3. A text longer than a row is split, while one that merely misses
// the space left moves down whole.
INSTANTIATE_TEST_SUITE_P(
    Lengths, PrintLineWrap,
    ::testing::Values(
        WrapCase{1, 78, {blank_row_with(letters(78)), blank_row_with("")}, {2, 1}},
        // Ends exactly in column 80: one line break, no empty row.
        WrapCase{1, 80, {letters(80), blank_row_with("")}, {2, 1}},
        WrapCase{1, 100, {letters(80), blank_row_with(letters(100).substr(80))}, {3, 1}},
        // Does not fit the 6 cells left: starts on a fresh row.
        WrapCase{75, 10, {blank_row_with(Dots74), blank_row_with(letters(10))}, {3, 1}},
        // Fits the 6 cells left exactly.
        WrapCase{75, 6, {Dots74 + letters(6), blank_row_with("")}, {2, 1}},
        // The empty text only ends the line.
        WrapCase{1, 0, {blank_row_with("")}, {2, 1}},
        WrapCase{75, 0, {blank_row_with(Dots74)}, {2, 1}}));

TEST_F(GraphicsWorld, CellsAreOpaqueOverGraphics) {
  w.s.screen.fill_box(0, 32, 639, 63, 4);  // rows 3 and 4
  w.s.screen.draw_circle(20, 40, 30, 2);
  w.s.screen.set_colour(14);
  w.s.text.move_cursor(3, 1);
  w.s.text.print_line("Hi \xDB\x82");

  // The cast to an unsigned byte below matters: where char is signed, 0xDB would be negative
  // before it reached the glyph lookup.
  const std::string shown = "Hi \xDB\x82";
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(cell_shows(frame(), 3, i + 1, static_cast<std::uint8_t>(shown[i]), 14));
  }
  // The circle's outline reaches about x 50, just past this cell's last pixel at 47, so the cell
  // should hold nothing but the box colour.
  EXPECT_TRUE(cell_filled(frame(), 3, 6, 4));  // the rest of the row is left as it was
  EXPECT_TRUE(cell_filled(frame(), 4, 10, 4));
  EXPECT_EQ(cursor(), (TextCursor{4, 1}));
}

TEST_F(GraphicsWorld, EmptyTextLeavesItsRowUntouched) {
  w.s.screen.fill_box(0, 48, 639, 63, 5);  // row 4
  // This is a copy of the pixels, not a reference, so the later comparison sees the picture from
  // before the call.
  const auto before = frame().pixels;
  w.s.text.move_cursor(4, 1);
  w.s.text.print_line("");
  EXPECT_EQ(frame().pixels, before);
  EXPECT_EQ(cursor(), (TextCursor{5, 1}));
}

// The picture a scroll of rows 1 to 29 makes of `f`.
std::array<std::uint8_t, ScreenWidth * ScreenHeight> scrolled(const Frame& f) {
  auto p = f.pixels;
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < ScreenWidth; ++x) p[y * ScreenWidth + x] = f.at(x, y + 16);
  // Row 29 is left in colour 0.
  for (int y = 448; y < 464; ++y)
    for (int x = 0; x < ScreenWidth; ++x) p[y * ScreenWidth + x] = 0;
  return p;
}

TEST_F(GraphicsWorld, PrintLineOnRow29ScrollsTextAndGraphics) {
  w.s.screen.draw_circle(320, 240, 200, 3);
  w.s.screen.fill_box(0, 464, 639, 479, 6);  // row 30
  w.s.text.print_line("top");
  w.s.text.move_cursor(29, 1);
  // put_char does not end the line, so the text can be captured on row 29 without causing the
  // scroll.
  for (char ch : std::string("bottom")) w.s.text.put_char(static_cast<std::uint8_t>(ch));
  const Frame drawn = frame();  // the text written, not yet scrolled

  // Returns from column 7 to column 1, so print_line paints the same cells again and the scroll is
  // the one difference from the captured frame.
  w.s.text.move_cursor(29, 1);
  w.s.text.print_line("bottom");

  EXPECT_EQ(frame().pixels, scrolled(drawn));
  EXPECT_TRUE(cell_shows(frame(), 28, 1, 'b', 15));
  EXPECT_TRUE(cell_filled(frame(), 30, 1, 6));
  EXPECT_EQ(row_text(frame(), 28), blank_row_with("bottom"));
  EXPECT_EQ(row_text(frame(), 29), blank_row_with(""));
  EXPECT_EQ(row_text(frame(), 1), blank_row_with(""));  // "top" scrolled away
  EXPECT_EQ(cursor(), (TextCursor{29, 1}));
}

TEST_F(GraphicsWorld, TextOnRow30StaysWhileTheViewScrolls) {
  w.s.text.move_cursor(2, 1);
  w.s.text.print_line("second");
  w.s.text.move_cursor(30, 1);
  // The line break after row 30 scrolls rows 1 to 29, which lifts "second" from row 2 to row 1,
  // and leaves the cursor on row 29.
  w.s.text.print_line("last");

  EXPECT_EQ(row_text(frame(), 30), blank_row_with("last"));
  EXPECT_TRUE(cell_shows(frame(), 30, 1, 'l', 15));
  EXPECT_EQ(row_text(frame(), 1), blank_row_with("second"));
  EXPECT_TRUE(cell_shows(frame(), 1, 1, 's', 15));
  EXPECT_EQ(cursor(), (TextCursor{29, 1}));
}

TEST_F(GraphicsWorld, PutCharWrapsBeforeTheNextCharacter) {
  w.s.text.move_cursor(5, 80);
  w.s.text.put_char('x');
  // Column 81 is a state that writing can reach but move_cursor refuses. Wrapping early would
  // start a new row even if no further character came.
  EXPECT_EQ(cursor(), (TextCursor{5, 81}));  // the wrap waits for the next character
  w.s.text.put_char('y');
  EXPECT_EQ(cursor(), (TextCursor{6, 2}));
  EXPECT_EQ(row_text(frame(), 6), blank_row_with("y"));
}

TEST_F(GraphicsWorld, ConsoleTextGoesToTheCursor) {
  w.s.text.move_cursor(3, 5);
  w.s.runtime.write_console("ab\ncd");
  EXPECT_EQ(row_text(frame(), 3), blank_row_with("ab", 5));
  EXPECT_EQ(row_text(frame(), 4), blank_row_with("cd"));
  // The line break returns to column 1, not to the starting column 5, so two characters later the
  // cursor is at column 3.
  EXPECT_EQ(cursor(), (TextCursor{4, 3}));
  EXPECT_EQ(w.machine.console_output(), "");
}

TEST(TextConsole, WithoutTheScreenConsoleTextGoesToTheMachine) {
  World w;
  w.s.runtime.write_console("ab\ncd");
  EXPECT_EQ(w.machine.console_output(), "ab\ncd");
  // The text cursor stays put when the text bypasses the screen.
  EXPECT_EQ(w.s.text.cursor(), (TextCursor{1, 1}));
}

TEST(TextPrinter, EchoCopiesEveryByteAndLineBreak) {
  World w("key Ctrl+PrtSc\nwait 100\ntype x");
  w.s.runtime.start();
  w.s.screen.enter_graphics_mode();
  w.s.text.print_line("not copied");
  // The poll has to come before the statement hook: it lets the scripted key arrive, and the hook
  // then acts on it. The key itself gives no text.
  EXPECT_EQ(w.s.text.poll_key(), "");  // the idle lets the key in
  w.s.runtime.statement_hook(Step{});  // takes the printer request
  ASSERT_TRUE(w.s.runtime.printer_echo());
  w.s.text.print_line("Ab");
  w.s.text.put_char('\x82');
  w.s.text.new_line();
  // print_line ends its text with CR LF, put_char sends its byte alone, and new_line adds a CR LF
  // of its own.
  EXPECT_EQ(w.machine.printer_output(), "Ab\r\n\x82\r\n");
}

TEST(MoveCursor, AcceptsTheWholeGrid) {
  World w;
  const TextCursor cases[] = {{1, 1}, {30, 80}, {29, 80}, {16, 36}, {3, 52}, {30, 1}};
  for (const TextCursor& c : cases) {
    w.s.text.move_cursor(c.row, c.column);
    EXPECT_EQ(w.s.text.cursor(), c);
  }
}

// The third field is set for the case where row 30, otherwise valid, is refused because the
// function key line is on.
struct BadCursor {
  int row, column;
  bool function_key_line;
};

class MoveCursorRefuses : public ::testing::TestWithParam<BadCursor> {};

TEST_P(MoveCursorRefuses, WithError5) {
  const BadCursor& c = GetParam();
  World w("", /*redirected=*/true);
  w.s.text.set_function_key_line(c.function_key_line);
  const int status = test::run_to_end([&] { w.s.text.move_cursor(c.row, c.column); });
  // A call that wrongly accepted the position would return, and run_to_end would then give -1.
  EXPECT_EQ(status, 0);
  EXPECT_NE(w.machine.console_output().find("Appel de fonction interdit"), std::string::npos)
      << w.machine.console_output();
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, MoveCursorRefuses,
                         ::testing::Values(BadCursor{0, 5, false}, BadCursor{31, 1, false},
                                           BadCursor{5, 0, false}, BadCursor{5, 81, false},
                                           BadCursor{-1, 1, false}, BadCursor{256, 1, false},
                                           BadCursor{1, 256, false}, BadCursor{30, 1, true}));

// Counterpart of the refused {30, 1, true} case: the function key line takes away row 30 and
// nothing above it.
TEST(MoveCursor, Row29StaysOpenWithTheFunctionKeyLine) {
  World w;
  w.s.text.set_function_key_line(true);
  w.s.text.move_cursor(29, 80);
  EXPECT_EQ(w.s.text.cursor(), (TextCursor{29, 80}));
}

TEST(CharString, MakesOneByteTexts) {
  World w;
  EXPECT_EQ(w.s.text.char_string(56), "8");
  // Code 0 must give a text of length 1. The expected value is built with a count because the
  // literal "\0" would convert to an empty string.
  EXPECT_EQ(w.s.text.char_string(0), std::string(1, '\0'));
  EXPECT_EQ(w.s.text.char_string(0x82), "\x82");
  EXPECT_EQ(w.s.text.char_string(255), "\xFF");
  EXPECT_TRUE(TextService::text_equal(w.s.text.char_string(54), "6"));
}

TEST(CharString, RefusesCodesOutsideAByte) {
  for (int code : {-1, 256, 32767}) {
    SCOPED_TRACE(code);
    // Each code needs its own world, since the refusal ends the program.
    World w("", true);
    EXPECT_EQ(test::run_to_end([&] { w.s.text.char_string(code); }), 0);
    EXPECT_NE(w.machine.console_output().find("Appel de fonction interdit"), std::string::npos);
  }
}

TEST(TextEqual, SameLengthAndSameBytes) {
  // Braces make this the two bytes 0 and 72. With parentheses it would be zero copies of 'H', an
  // empty text.
  const std::string up{'\0', 72};
  struct Case {
    std::string a, b;
    bool equal;
  };
  // The cases with a zero byte fail if the comparison stops at the first zero, as C string
  // functions do: a lone zero byte would then equal the empty text.
  const Case cases[] = {
      {"", "", true},     {"8", "8", true},       {"8", "", false},
      {"", "8", false},   {up, "H", false},       {up, up, true},
      {"8", "88", false}, {"\x82", "\x82", true}, {std::string(1, '\0'), "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TextService::text_equal(c.a, c.b), c.equal);
}

// --- poll_key ---

struct PollCase {
  KeyPair key;
  std::string text;
};

// An extended key's text is two bytes, a zero and the scan code. The cast is needed for codes
// above 127, such as 133, and because braces forbid narrowing an int.
std::string ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

class PollKey : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollKey, TakesTheKeyAndGivesItsText) {
  World w;
  w.machine.key_queue().push(GetParam().key);
  EXPECT_EQ(w.s.text.poll_key(), GetParam().text);
  // Holds for dropped keys too: a key that gives no text still leaves the queue.
  EXPECT_TRUE(w.machine.key_queue().empty());
  EXPECT_EQ(w.machine.wait_calls(), 0u);  // a waiting key is taken without idling
}

// A scan code of 0 or 0xE0 does not make a key extended; the character decides. Character 0xFD
// gives no text with either scan code tried, while 0xFE and 0xFF pass.
INSTANTIATE_TEST_SUITE_P(Characters, PollKey,
                         ::testing::Values(PollCase{{'6', 0x07}, "6"},
                                           PollCase{{'8', 0x48}, "8"},  // keypad, Num Lock
                                           PollCase{{13, 0x1C}, "\r"},
                                           PollCase{{13, 0xE0}, "\r"},  // keypad Enter
                                           PollCase{{'/', 0xE0}, "/"}, PollCase{{3, 0x2E}, "\x03"},
                                           PollCase{{27, 0x01}, "\x1b"},
                                           PollCase{{0x82, 0}, "\x82"}, PollCase{{0x80, 0}, "\x80"},
                                           PollCase{{0xFE, 0}, "\xFE"}, PollCase{{0xFF, 0}, "\xFF"},
                                           PollCase{{0xFD, 0}, ""}, PollCase{{0xFD, 0x10}, ""}));

// First bytes 0, 0xE0 and 0xF0 all mark an extended key, and the text begins with 0 whichever it
// was, so {0, 72} and {0xE0, 72} read the same. Many codes sit at the edge of a kept range: 25,
// 38, 50 and 140 are kept, while 26, 39, 51 and 141 are dropped.
INSTANTIATE_TEST_SUITE_P(
    KeptExtended, PollKey,
    ::testing::Values(
        PollCase{{0, 72}, ext(72)}, PollCase{{0xE0, 72}, ext(72)},  // keypad, grey
        PollCase{{0xF0, 80}, ext(80)}, PollCase{{0, 59}, ext(59)}, PollCase{{0, 68}, ext(68)},
        PollCase{{0, 133}, ext(133)}, PollCase{{0, 140}, ext(140)}, PollCase{{0, 84}, ext(84)},
        PollCase{{0, 113}, ext(113)}, PollCase{{0, 16}, ext(16)}, PollCase{{0, 25}, ext(25)},
        PollCase{{0, 30}, ext(30)}, PollCase{{0, 38}, ext(38)}, PollCase{{0, 44}, ext(44)},
        PollCase{{0, 50}, ext(50)}, PollCase{{0, 71}, ext(71)}, PollCase{{0, 73}, ext(73)},
        PollCase{{0, 75}, ext(75)}, PollCase{{0, 77}, ext(77)}, PollCase{{0, 79}, ext(79)},
        PollCase{{0xE0, 83}, ext(83)}, PollCase{{0, 114}, ext(114)},
        PollCase{{0xE0, 115}, ext(115)}, PollCase{{0, 119}, ext(119)}, PollCase{{0, 120}, ext(120)},
        PollCase{{0, 131}, ext(131)}, PollCase{{0xE0, 132}, ext(132)}, PollCase{{0, 3}, ext(3)},
        PollCase{{0, 15}, ext(15)}));

// Here 0xE0 and 0xF0 with scan code 0 are not taken as characters, unlike 0x82 with scan code 0.
INSTANTIATE_TEST_SUITE_P(DroppedExtended, PollKey,
                         ::testing::Values(PollCase{{0, 76}, ""},      // keypad 5, Num Lock off
                                           PollCase{{0, 1}, ""},       // Alt+Esc
                                           PollCase{{0, 14}, ""},      // Alt+Backspace
                                           PollCase{{0, 28}, ""},      // Alt+Enter
                                           PollCase{{0, 141}, ""},     // Ctrl+Up
                                           PollCase{{0xE0, 145}, ""},  // Ctrl+Down, grey
                                           PollCase{{0xE0, 0}, ""},    // prefixes, no scan code
                                           PollCase{{0xF0, 0}, ""},
                                           PollCase{{0, 165}, ""},  // Alt+Tab
                                           PollCase{{0, 26}, ""},   // Alt+[
                                           PollCase{{0, 39}, ""},   // Alt+;
                                           PollCase{{0, 51}, ""},   // Alt+,
                                           PollCase{{0, 74}, ""},   // Alt+keypad minus
                                           PollCase{{0, 78}, ""},   // Alt+keypad plus
                                           PollCase{{0, 151}, ""},  // Alt+grey Home
                                           PollCase{{0, 0}, ""}, PollCase{{0, 2}, ""},
                                           PollCase{{0, 58}, ""}));

TEST(PollKeyQueue, TakesKeysOldestFirst) {
  World w;
  w.machine.key_queue().push({'6', 0x07});
  w.machine.key_queue().push({0, 76});
  w.machine.key_queue().push({'8', 0x09});
  EXPECT_EQ(w.s.text.poll_key(), "6");
  // An empty text therefore does not prove the queue is empty; the '8' is still waiting.
  EXPECT_EQ(w.s.text.poll_key(), "");  // dropped, but taken from the queue
  EXPECT_EQ(w.s.text.poll_key(), "8");
  EXPECT_TRUE(w.machine.key_queue().empty());
}

TEST(PollKeyQueue, AnEmptyQueueIdlesOnceAndGivesTheEmptyText) {
  World w("wait 500\ntype 7");
  EXPECT_EQ(w.s.text.poll_key(), "");  // the key comes during the idle, for the next poll
  // One poll makes a single wait and does not look at the queue again before returning. The second
  // poll finds the key and adds no wait.
  EXPECT_EQ(w.machine.wait_calls(), 1u);
  EXPECT_EQ(w.machine.key_queue().size(), 1);
  EXPECT_EQ(w.s.text.poll_key(), "7");
  EXPECT_EQ(w.machine.wait_calls(), 1u);
}

TEST(PollKeyQueue, KeypadUpWithoutNumLockEqualsTheGreyUp) {
  World w;
  KeyEvent keypad_up{0x48, false, true, {}, -1};
  KeyEvent grey_up{0x48, true, true, {}, -1};
  KeyEvent keypad_8{0x48, false, true, {}, -1};
  // Must be set before the loop, because the braced list there copies the events.
  keypad_8.mods.num_lock = true;
  for (const KeyEvent& e : {keypad_up, grey_up, keypad_8}) {
    const std::optional<KeyPair> pair = translate_key(e);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(pair.has_value());
    w.machine.key_queue().push(*pair);
  }
  // All three events carry scan code 0x48, which is 72. Without Num Lock the keypad and grey keys
  // both give the extended text; with it the keypad key gives the digit.
  EXPECT_EQ(w.s.text.poll_key(), ext(72));
  EXPECT_EQ(w.s.text.poll_key(), ext(72));
  EXPECT_EQ(w.s.text.poll_key(), "8");
}

}  // namespace
}  // namespace vl
