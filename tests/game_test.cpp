// Whole games from key scripts through the headless machine: the title, the prompt, the board,
// the play loop and its outcomes, read back from the picture, the text cells and the speaker.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/board_model.h"
#include "tests/support/played_game.h"
#include "tests/support/screen_rows.h"
#include "tests/support/world.h"

namespace vl {
namespace {

using test::run_to_end;
using test::text_row;
using test::World;

constexpr std::uint16_t ClickDivisor = 32248;  // 37 Hz
constexpr std::uint16_t Divisor100Hz = 11931;
constexpr std::uint16_t Divisor120Hz = 9943;
constexpr std::uint16_t Divisor140Hz = 8522;

// The title ended by a key, the board size typed, then the play keys.
std::string game_script(int n, const std::string& play) {
  return "idle\nkey Space\nidle\ntype " + std::to_string(n) + "\\r\nidle\n" + play;
}

std::vector<std::uint16_t> tones_heard(const HeadlessMachine& machine) {
  std::vector<std::uint16_t> divisors;
  for (const SpeakerChange& change : machine.speaker_log())
    if (change.kind == SpeakerChange::Kind::on) divisors.push_back(change.divisor);
  return divisors;
}

int count_colour(const Frame& frame, int colour, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) count += frame.at(x, y) == colour;
  return count;
}

// Board geometry as the game places it: square (c, r) has its top-left corner here.
int square_x(int n, int c) {
  return 300 - 10 * n + 20 * c;
}
int square_y(int n, int r) {
  return 220 - 10 * n + 20 * r;
}

// --- Walks: searched on the board model (tests/support), so the key scripts are legal ---------

// Plays `keys` on a board of size n, then `after`.
test::PlayedGame play_walk(int n, const std::string& keys, const std::string& after = "") {
  return test::PlayedGame(game_script(n, "type " + keys + "\n" + after));
}

// --- Outcomes ------------------------------------------------------------------------------

class WonGame : public ::testing::TestWithParam<int> {};

TEST_P(WonGame, EnteringTheGoalAtTheThresholdWins) {
  const int n = GetParam();
  const test::BoardModel board(n);
  const auto walk = test::find_walk(n, test::WalkEnd::win);
  ASSERT_TRUE(walk.has_value()) << "no winning walk for N = " << n;
  ASSERT_GT(static_cast<int>(walk->size()), board.threshold());
  const int goal = n - board.col() + 1;

  test::PlayedGame game = play_walk(n, *walk);
  EXPECT_EQ(game.status, 0);
  EXPECT_EQ(text_row(game.w.s.screen.frame(), 4), " Zadej obtiznost (5-17):? " + std::to_string(n));
  EXPECT_EQ(text_row(game.w.s.screen.frame(), 5), " Vyhral jste!");
  EXPECT_EQ(game.game.moves, static_cast<float>(walk->size()));
  EXPECT_EQ(game.game.stone_col, static_cast<float>(goal));
  EXPECT_EQ(game.game.stone_row, static_cast<float>(goal));
  EXPECT_EQ(game.game.entered_value, SQ_GOAL);

  // Every square the stone left is filled in colour 9: the whole walk but the goal square.
  EXPECT_EQ(count_colour(game.w.s.screen.frame(), 9, 0, 0, ScreenWidth - 1, ScreenHeight - 1),
            static_cast<int>(walk->size()) * 19 * 19);

  // The clicks, then the first tone of the win tune; the end cuts the other two.
  const auto heard = tones_heard(game.w.machine);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), ClickDivisor);
  EXPECT_EQ(heard.back(), Divisor100Hz);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Divisor120Hz), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Divisor140Hz), 0);
  EXPECT_FALSE(game.w.machine.tone_clock_running());
  EXPECT_EQ(game.w.s.runtime.current_step().line, 8);  // the last check point before the end
}

// Size 6 is even: it can be won only because even sizes leave one square spare too.
INSTANTIATE_TEST_SUITE_P(OddAndEven, WonGame, ::testing::Values(5, 6));

TEST(LostGame, BoxedInBeforeTheThresholdLoses) {
  // From (2, 2): left, down, right, right, up, up, left, left ends in the corner (1, 1) with
  // every neighbour visited or border after 8 moves.
  test::PlayedGame game = play_walk(5, "45668844");
  EXPECT_EQ(game.status, 0);
  EXPECT_EQ(text_row(game.w.s.screen.frame(), 5), " Prohral jste.");
  EXPECT_EQ(game.game.moves, 8.0f);
  EXPECT_EQ(game.game.stone_col, 1.0f);
  EXPECT_EQ(game.game.stone_row, 1.0f);
  const auto heard = tones_heard(game.w.machine);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), Divisor140Hz);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Divisor120Hz), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Divisor100Hz), 0);
}

TEST(LostGame, BoxedInAtTheThresholdAwayFromTheGoalLosesToo) {
  const auto walk = test::find_walk(5, test::WalkEnd::boxed_in);
  ASSERT_TRUE(walk.has_value());
  ASSERT_GE(static_cast<int>(walk->size()), test::BoardModel(5).threshold());

  test::PlayedGame game = play_walk(5, *walk);
  EXPECT_EQ(game.status, 0);
  EXPECT_EQ(text_row(game.w.s.screen.frame(), 5), " Prohral jste.");
  EXPECT_EQ(game.game.moves, static_cast<float>(walk->size()));
  EXPECT_GE(game.game.moves, game.game.goal_threshold());
  EXPECT_EQ(game.game.board.at(4, 4), SQ_GOAL);
  const float col = game.game.stone_col, row = game.game.stone_row;
  EXPECT_GT(std::abs(col - 4) + std::abs(row - 4), 1.0f) << "the goal is next to the stone";
  EXPECT_EQ(tones_heard(game.w.machine).back(), Divisor140Hz);
}

TEST(PlayLoop, RefusedMovesAndOtherKeysChangeNothing) {
  // Accepted: 4 to (1, 2), 5 to (1, 3), 6 6 to (3, 3), 8 8 to (3, 1), 4 4 to (1, 1), lost.
  // Refused: 4 off the left edge, 6 back onto the start, 8 off the top, and keys that are no
  // moves at all: a letter, 9, Enter, the arrow keys.
  const std::string keys =
      "type 446\nkey Up\ntype 5x9\\r\nkey Right\ntype 66888\nkey Left\ntype 44\n";
  test::PlayedGame played(game_script(5, keys));
  World& w = played.w;
  Game& g = played.game;
  const int status = played.status;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text_row(w.s.screen.frame(), 5), " Prohral jste.");
  EXPECT_EQ(g.moves, 8.0f);
  const auto heard = tones_heard(w.machine);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), ClickDivisor), 8);  // one per accepted move
  EXPECT_EQ(count_colour(w.s.screen.frame(), 9, 0, 0, ScreenWidth - 1, ScreenHeight - 1),
            8 * 19 * 19);
}

TEST(PlayLoop, TheGoalStaysClosedBelowTheThreshold) {
  // From (2, 2): right, right, down to (4, 3); down onto the goal (4, 4) is refused.
  test::PlayedGame played(game_script(5, "type 6655\nidle\nkey Ctrl+Break\n"));
  World& w = played.w;
  Game& g = played.game;
  const int status = played.status;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g.moves, 3.0f);
  EXPECT_EQ(g.stone_col, 4.0f);
  EXPECT_EQ(g.stone_row, 3.0f);
  EXPECT_EQ(g.board.at(4, 4), SQ_GOAL);
  // The white disc is untouched: 221 pixels of colour 15 inside the goal square.
  EXPECT_EQ(count_colour(w.s.screen.frame(), 15, square_x(5, 4) + 1, square_y(5, 4) + 1,
                         square_x(5, 4) + 19, square_y(5, 4) + 19),
            221);
}

TEST(PlayLoop, CtrlBreakEndsThePlayWithRuptureAtTheCursor) {
  test::PlayedGame played(game_script(5, "type 6\nidle\nkey Ctrl+Break\n"));
  World& w = played.w;
  Game& g = played.game;
  const int status = played.status;
  EXPECT_EQ(status, 0);
  const Frame& frame = w.s.screen.frame();
  EXPECT_EQ(text_row(frame, 5), "*Rupture*");
  EXPECT_EQ(text_row(frame, 6), "Appuyez sur une touche pour retourner au syst\x8Ame");
  EXPECT_EQ(g.moves, 1.0f);
  EXPECT_EQ(w.s.runtime.current_step().line, 2);  // the key comparisons of the play loop

  // The first move filled the start square: exactly the 19 x 19 pixels inside its grid lines.
  const int x = square_x(5, 2), y = square_y(5, 2);
  EXPECT_EQ(count_colour(frame, 9, x + 1, y + 1, x + 19, y + 19), 19 * 19);
  EXPECT_EQ(count_colour(frame, 9, 0, 0, ScreenWidth - 1, ScreenHeight - 1), 19 * 19);
  for (int k = 0; k <= 20; ++k) {
    EXPECT_EQ(frame.at(x + k, y), 15);
    EXPECT_EQ(frame.at(x + k, y + 20), 15);
    EXPECT_EQ(frame.at(x, y + k), 15);
    EXPECT_EQ(frame.at(x + 20, y + k), 15);
  }
  // The stone's outline on its new square (3, 2), hollow.
  const int cx = square_x(5, 3) + 10, cy = square_y(5, 2) + 10;
  EXPECT_EQ(frame.at(cx + 8, cy), 15);
  EXPECT_EQ(frame.at(cx, cy - 8), 15);
  EXPECT_EQ(frame.at(cx, cy), 0);
}

// --- The size prompt -----------------------------------------------------------------------

TEST(SizePrompt, NotANumberOverflowTypeMarkAndOutOfRangeAreAskedAgain) {
  test::PlayedGame played(
      "idle\nkey Space\nidle\ntype abc\\r\nidle\ntype 1E39\\r\nidle\ntype 5.5%\\r\n"
      "idle\ntype 18\\r\nidle\ntype 7\\r\nidle\nkey Ctrl+Break\n");
  World& w = played.w;
  Game& g = played.game;
  const int status = played.status;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g.board_size, 7.0f);
  EXPECT_EQ(g.end_allowance, 3.0f);
  const Frame& frame = w.s.screen.frame();
  const std::string prompt = " Zadej obtiznost (5-17):? ";
  const std::string again =
      "Recommencer depuis le d\x82"
      "but";
  const struct {
    int row;
    std::string text;
  } rows[] = {
      {1, ""},
      {2, " Ukolem teto hry je dostat cerny kamen na policko bileho kamene tak,aby prosel"},
      {3, " vsechna pole a kazde jen jednou.Ovladani :8" + std::string(7, ' ') + "4 5 6"},
      {4, prompt + "abc"},
      {5, ""},
      {6, again},
      {7, prompt + "1E39"},
      {8, ""},
      {9, "D\x82passement de capacit\x82"},
      {10, again},
      {11, prompt + "5.5%"},
      {12, ""},
      {13, "Types incompatibles"},
      {14, again},
      {15, prompt + "18"},
      {16, prompt + "7"},
      {17, "*Rupture*"},
  };
  for (const auto& r : rows) EXPECT_EQ(text_row(frame, r.row), r.text) << "row " << r.row;
}

TEST(SizePrompt, IntegerPartOfTheAnswerIsTheSize) {
  // Answers typed one after the other; the last one is accepted.
  const struct {
    std::vector<std::string> answers;
    float size;
  } cases[] = {{{"17.9"}, 17}, {{"5.5"}, 5}, {{"4.99", "6"}, 6}, {{"0", "-5", "", "8"}, 8}};
  for (const auto& c : cases) {
    std::string script;
    for (const std::string& answer : c.answers) script += "idle\ntype " + answer + "\\r\n";
    World w(script);
    w.s.runtime.start();
    w.s.screen.enter_graphics_mode();
    Game g(w.s);
    g.ask_board_size();
    EXPECT_EQ(g.board_size, c.size) << c.answers.back();
    EXPECT_EQ(g.end_allowance, 3.0f) << c.answers.back();
    // Each answer took one prompt row, from row 4 on.
    EXPECT_EQ(w.s.screen.text_cursor(), (TextCursor{4 + static_cast<int>(c.answers.size()), 1}));
  }
}

TEST(SizePrompt, KeysWithoutAKeyTextAreNotTyped) {
  // 0xFD, and the prefixes 0xE0 and 0xF0 of an extended key with no scan code: the editor
  // never sees them, so the answer is 5 and the echo shows only the 5.
  for (const std::string typed : {"\\xFD5", "\\xE05", "\\xF05", "\\xE0\\xF05\\xFD"}) {
    World w("idle\ntype " + typed + "\\r\n");
    w.s.runtime.start();
    w.s.screen.enter_graphics_mode();
    Game g(w.s);
    g.ask_board_size();
    EXPECT_EQ(g.board_size, 5.0f) << typed;
    EXPECT_EQ(text_row(w.s.screen.frame(), 4), " Zadej obtiznost (5-17):? 5") << typed;
    EXPECT_EQ(w.s.screen.text_cursor(), (TextCursor{5, 1})) << typed;
  }
}

// --- The title -----------------------------------------------------------------------------

TEST(Title, FifteenPairsOfCirclesAndTheCaption) {
  World w("key Space\n");  // pressed while the circles are drawn: it waits in the queue
  Game g(w.s);
  w.s.runtime.start();
  g.show_title();
  const Frame& frame = w.s.screen.frame();

  // Along the ray to the right of the centre and the ray above it, each pair of colour i crosses
  // at radii 12i + 40 and 12i + 46, and nothing else is drawn between them.
  std::vector<int> colour_at_radius(240, 0);
  for (int i = 1; i <= 15; ++i) {
    colour_at_radius[static_cast<std::size_t>(12 * i + 40)] = i;
    colour_at_radius[static_cast<std::size_t>(12 * i + 46)] = i;
  }
  for (int r = 48; r < 240; ++r) {
    const int expected = colour_at_radius[static_cast<std::size_t>(r)];
    EXPECT_EQ(frame.at(323 + r, 246), expected) << "right, radius " << r;
    EXPECT_EQ(frame.at(323, 246 - r), r <= 226 ? expected : 0) << "up, radius " << r;
  }
  // Every lit pixel outside the caption lies on one of the two circles of its colour, and each
  // colour has about the 2 x 8 r / sqrt 2 pixels of its two outlines.
  std::vector<int> lit_pixels(16, 0);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const int c = frame.at(x, y);
      if (c == 0 || (y >= 240 && y < 256 && x >= 280 && x < 368)) continue;
      ++lit_pixels[static_cast<std::size_t>(c)];
      const double d = std::hypot(x - 323, y - 246);
      EXPECT_TRUE(std::abs(d - (12 * c + 40)) < 0.75 || std::abs(d - (12 * c + 46)) < 0.75)
          << "colour " << c << " at " << x << "," << y << ", distance " << d;
    }
  }
  for (int i = 1; i <= 15; ++i) {
    const double expected = 8 / std::sqrt(2.0) * (24 * i + 86);
    EXPECT_NEAR(lit_pixels[static_cast<std::size_t>(i)], expected, 0.03 * expected) << i;
  }

  // The caption, rewritten in every colour, ends in colour 15 at row 16, columns 36 to 46.
  EXPECT_EQ(text_row(frame, 16), std::string(35, ' ') + "2 valounari");
  const int caption_x0 = 8 * 35, caption_x1 = 8 * 46 - 1, caption_y0 = 16 * 15,
            caption_y1 = 16 * 16 - 1;
  const int lit = count_colour(frame, 15, caption_x0, caption_y0, caption_x1, caption_y1);
  EXPECT_GT(lit, 0);
  EXPECT_EQ(lit + count_colour(frame, 0, caption_x0, caption_y0, caption_x1, caption_y1),
            11 * 8 * 16);
  EXPECT_EQ(w.s.screen.foreground_colour(), 15);

  // The key pressed early ended the wait at once and was dropped; the delays took 15 x 150 ms
  // and 0.7 s of machine time exactly.
  EXPECT_TRUE(w.machine.key_queue().empty());
  EXPECT_EQ(w.machine.now(), 15 * nearest_machine_time(std::chrono::microseconds{150'000}) +
                                 nearest_machine_time(std::chrono::microseconds{700'000}));
}

TEST(Title, ABreakDuringTheShortDelayWaitsForTheNextCheckPoint) {
  // Ctrl+Break 100 ms into the first colour's 150 ms delay, which has no check point: the break
  // is carried out at step 7, when the delay has run out, before colour 2 is drawn.
  World w("wait 100\nkey Ctrl+Break\n", /*redirected=*/true);
  Game g(w.s);
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { g.show_title(); }), 0);
  EXPECT_EQ(w.machine.now(), nearest_machine_time(std::chrono::microseconds{150'000}));
  EXPECT_EQ(w.s.runtime.current_step().line, 0);
  EXPECT_EQ(w.s.runtime.current_step().address, 0x0107);
  EXPECT_EQ(w.s.screen.frame().at(323 + 52, 246), 1);
  EXPECT_EQ(w.s.screen.frame().at(323 + 64, 246), 0);
}

TEST(Title, ABreakDuringTheLongDelayIsTakenWithinOnePass) {
  const MachineTime colours_done = 15 * nearest_machine_time(std::chrono::microseconds{150'000});
  World w("wait 2350\nkey Ctrl+Break\n", /*redirected=*/true);  // 100 ms into the long delay
  Game g(w.s);
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { g.show_title(); }), 0);
  const MachineTime pressed = nearest_machine_time(std::chrono::microseconds{2'350'000});
  EXPECT_GE(w.machine.now(), pressed);
  EXPECT_LE(w.machine.now(),
            pressed + nearest_machine_time(std::chrono::microseconds{700'000 / 3501 + 1}));
  EXPECT_GT(w.machine.now(), colours_done);
  EXPECT_EQ(w.s.runtime.current_step().address, 0x0109);
}

TEST(Title, TheWaitForAKeyEndsOnlyWithAKey) {
  World w("wait 5000\nkey Right\n");  // an extended key ends it like any other
  Game g(w.s);
  w.s.runtime.start();
  g.show_title();
  EXPECT_EQ(w.machine.now(), nearest_machine_time(std::chrono::microseconds{5'000'000}));
  EXPECT_TRUE(w.machine.key_queue().empty());
}

// --- The board picture ---------------------------------------------------------------------

TEST(BoardPicture, AfterTheTitleTheGridStonesAndInstructionsAreDrawn) {
  World w(game_script(5, ""));
  Game g(w.s);
  w.s.runtime.start();
  g.show_title();
  g.ask_board_size();
  g.set_up_board();
  g.draw_board();
  const Frame& frame = w.s.screen.frame();

  EXPECT_EQ(text_row(frame, 4), " Zadej obtiznost (5-17):? 5");
  EXPECT_EQ(text_row(frame, 16), "");  // the title went with clear_screen
  EXPECT_EQ(w.s.screen.text_cursor(), (TextCursor{5, 1}));

  // Grid lines in colour 15, the colour the title left; the grid 270..370 by 190..290.
  for (int i = 0; i <= 5; ++i) {
    for (int k = 270; k <= 370; ++k) {
      EXPECT_EQ(frame.at(k, 190 + 20 * i), 15);
      EXPECT_EQ(frame.at(270 + 20 * i, k - 80), 15);
    }
  }
  // Below the text rows, nothing in colour 15 left or right of the grid.
  EXPECT_EQ(count_colour(frame, 15, 0, 64, 269, ScreenHeight - 1), 0);
  EXPECT_EQ(count_colour(frame, 15, 371, 64, ScreenWidth - 1, ScreenHeight - 1), 0);

  // The black stone at (2, 2): a 44-pixel outline of radius 8, hollow.
  EXPECT_EQ(count_colour(frame, 15, 291, 211, 309, 229), 44);
  EXPECT_EQ(frame.at(300, 220), 0);
  EXPECT_EQ(frame.at(308, 220), 15);
  EXPECT_EQ(frame.at(300, 212), 15);
  // The white stone at (4, 4): a solid disc of 221 pixels.
  EXPECT_EQ(count_colour(frame, 15, 331, 251, 349, 269), 221);
  EXPECT_EQ(frame.at(340, 260), 15);
}

TEST(BoardPicture, EverySizeIsWhollyOnScreenAndCentred) {
  for (int n = 5; n <= 17; ++n) {
    SCOPED_TRACE("N = " + std::to_string(n));
    World w;
    w.s.runtime.start();
    w.s.screen.enter_graphics_mode();
    Game g(w.s);
    g.board_size = static_cast<float>(n);
    g.set_up_board();
    g.draw_board();
    const Frame& frame = w.s.screen.frame();
    const int lo_x = 320 - 10 * n, hi_x = 320 + 10 * n, lo_y = 240 - 10 * n, hi_y = 240 + 10 * n;
    EXPECT_EQ(g.origin_x + g.cell_size, static_cast<float>(lo_x));
    EXPECT_EQ(g.origin_y + g.cell_size, static_cast<float>(lo_y));
    // Each of the N + 1 lines each way is whole: N * 20 + 1 pixels.
    for (int i = 0; i <= n; ++i) {
      EXPECT_EQ(count_colour(frame, 15, lo_x, lo_y + 20 * i, hi_x, lo_y + 20 * i), 20 * n + 1);
      EXPECT_EQ(count_colour(frame, 15, lo_x + 20 * i, lo_y, lo_x + 20 * i, hi_y), 20 * n + 1);
    }
    // Nothing outside the grid.
    EXPECT_EQ(count_colour(frame, 15, 0, 0, ScreenWidth - 1, lo_y - 1), 0);
    EXPECT_EQ(count_colour(frame, 15, 0, hi_y + 1, ScreenWidth - 1, ScreenHeight - 1), 0);
    EXPECT_EQ(count_colour(frame, 15, 0, 0, lo_x - 1, ScreenHeight - 1), 0);
    EXPECT_EQ(count_colour(frame, 15, hi_x + 1, 0, ScreenWidth - 1, ScreenHeight - 1), 0);
    // The white disc on the goal square.
    const int gx = square_x(n, static_cast<int>(g.goal_pos)),
              gy = square_y(n, static_cast<int>(g.goal_pos));
    EXPECT_EQ(count_colour(frame, 15, gx + 1, gy + 1, gx + 19, gy + 19), 221);
  }
}

}  // namespace
}  // namespace vl
