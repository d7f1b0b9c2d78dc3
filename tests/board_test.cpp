// The board model: border, start, goal and threshold for every size, and the index checks.
#include "game/board.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "tests/support/world.h"

namespace vl {
namespace {

// Start and goal each serve as both column and row, so both squares lie on the main diagonal. They
// mirror each other, start + goal = N + 1: for N = 10, 4 + 7 = 11.
struct SizeCase {
  int n;
  int start;
  int goal;
  int threshold;
};

// Every size gets an end allowance of 3, even ones included, so the threshold is N * N - 3.
const SizeCase Sizes[] = {
    {5, 2, 4, 22},    {6, 2, 5, 33},    {7, 3, 5, 46},    {8, 3, 6, 61},   {9, 3, 7, 78},
    {10, 4, 7, 97},   {11, 4, 8, 118},  {12, 4, 9, 141},  {13, 5, 9, 166}, {14, 5, 10, 193},
    {15, 5, 11, 222}, {16, 6, 11, 253}, {17, 6, 12, 286},
};

TEST(BoardSetUp, EverySizeHasItsBorderStartGoalAndThreshold) {
  for (const SizeCase& c : Sizes) {
    SCOPED_TRACE("N = " + std::to_string(c.n));
    // The doubled backslash leaves \r for the key script to interpret. The answer has to be in the
    // script before ask_board_size reads it, so each size gets a world of its own.
    test::World w("type " + std::to_string(c.n) + "\\r");
    w.s.runtime.start();
    w.s.screen.enter_graphics_mode();
    Game g(w.s);
    g.ask_board_size();
    g.set_up_board();

    EXPECT_EQ(g.board_size, static_cast<float>(c.n));
    EXPECT_EQ(g.end_allowance, 3.0f);
    EXPECT_EQ(g.goal_threshold(), static_cast<float>(c.threshold));
    EXPECT_EQ(g.stone_col, static_cast<float>(c.start));
    EXPECT_EQ(g.stone_row, static_cast<float>(c.start));
    EXPECT_EQ(g.goal_pos, static_cast<float>(c.goal));
    EXPECT_EQ(g.moves, 0.0f);
    EXPECT_EQ(g.cell_size, 20.0f);
    EXPECT_EQ(g.half_cell, 10.0f);
    // Stops this size here if the grid has other bounds, since the loops below index up to N + 1
    // on both axes.
    ASSERT_EQ(g.board.upper(), c.n + 1);

    int free_squares = 0;
    for (int col = 0; col <= c.n + 1; ++col) {
      for (int row = 0; row <= c.n + 1; ++row) {
        const float value = g.board.at(static_cast<float>(col), static_cast<float>(row));
        const bool border = col == 0 || row == 0 || col == c.n + 1 || row == c.n + 1;
        if (border || (col == c.start && row == c.start)) {
          EXPECT_EQ(value, SQ_USED) << col << "," << row;
        } else if (col == c.goal && row == c.goal) {
          EXPECT_EQ(value, SQ_GOAL) << col << "," << row;
        } else {
          EXPECT_EQ(value, SQ_FREE) << col << "," << row;
          ++free_squares;
        }
      }
    }
    // The inner squares less the start, which counts as used from the outset, and the goal: 25 - 2
    // = 23 for N = 5.
    EXPECT_EQ(free_squares, c.n * c.n - 2);
  }
}

// Board index checks, reported through the runtime (redirected: no key prompt).
struct BoardWorld {
  // Declared before the board, which is built from this world's runtime.
  test::World w{"", /*redirected=*/true};
  Board board{w.s.runtime};
  BoardWorld() { w.s.runtime.start(); }
  std::string console() const { return w.machine.console_output(); }
};

TEST(BoardIndex, BorderIndicesAreInsideAndOneBeyondIsErrorNine) {
  const struct {
    float col, row;
  } outside[] = {{7, 0}, {0, 7}, {-1, 3}, {3, -1}, {6.6f, 0}, {-0.6f, 2}};
  for (const auto& index : outside) {
    // An index error ends the program, so every index gets a fresh world and an empty console.
    BoardWorld bw;
    bw.board.create(6);
    // Stays -1 if one of the three valid reads ends the run, which tells that apart from the error
    // expected of the outside index.
    float corner = -1;
    const int status = test::run_to_end([&] {
      corner = bw.board.at(6, 6) + bw.board.at(0, 0) + bw.board.at(-0.5f, 6.5f);
      bw.board.at(index.col, index.row);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(corner, SQ_FREE);  // -0.5 and 6.5 round to the even 0 and 6
    EXPECT_NE(bw.console().find("Indice en dehors des limites"), std::string::npos)
        << index.col << "," << index.row << ": " << bw.console();
  }
}

TEST(BoardIndex, IndexBeyondSixteenBitsIsErrorSix) {
  BoardWorld bw;
  bw.board.create(6);
  // 40000 is also outside 0 to 6, yet the overflow is what gets reported.
  EXPECT_EQ(test::run_to_end([&] { bw.board.at(40000.0f, 1); }), 0);
  EXPECT_NE(bw.console().find("D\x82passement de capacit\x82"), std::string::npos) << bw.console();
}

TEST(BoardIndex, ABoardNotYetCreatedHasNoElements) {
  BoardWorld bw;
  // 0, 0 is a valid corner of any created board, so only the missing grid can cause the error.
  EXPECT_EQ(test::run_to_end([&] { bw.board.at(0, 0); }), 0);
  EXPECT_NE(bw.console().find("Indice en dehors des limites"), std::string::npos) << bw.console();
}

TEST(BoardCreate, NoRoomIsErrorSeven) {
  BoardWorld bw;
  bw.board.set_element_limit(48);  // a 7 x 7 grid (N = 5) needs 49
  EXPECT_EQ(test::run_to_end([&] { bw.board.create(6); }), 0);
  EXPECT_NE(bw.console().find("M\x82moire insuffisante"), std::string::npos) << bw.console();
  EXPECT_FALSE(bw.board.created());
}

TEST(BoardCreate, ElementsAreWrittenAndReadByColumnAndRow) {
  BoardWorld bw;
  bw.board.create(6);
  // Two squares mirrored across the diagonal get different values, so a mapping that confused (2,
  // 5) with (5, 2) would show.
  bw.board.at(2, 5) = SQ_GOAL;
  bw.board.at(5, 2) = SQ_USED;
  EXPECT_EQ(bw.board.at(2, 5), SQ_GOAL);
  EXPECT_EQ(bw.board.at(5, 2), SQ_USED);
  EXPECT_EQ(bw.board.at(2.4f, 4.6f), SQ_GOAL);  // indices round to the nearest
  EXPECT_EQ(bw.board.at(2, 2), SQ_FREE);
}

}  // namespace
}  // namespace vl
