// The title of concentric circles and the board-size prompt.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "game/game.h"
#include "services/counted_delay.h"

namespace vl {
namespace {

constexpr int CentreX = 323;
constexpr int CentreY = 246;
constexpr float LastColour = 15;
constexpr float ShortDelayLimit = 350;
constexpr float LongDelayLimit = 3500;

// The counted delays take machine time: the 351 passes of the short delay together last
// 150 ms, the 3501 passes of the long delay 0.7 s.
constexpr auto ShortDelayPasses = static_cast<std::int64_t>(ShortDelayLimit) + 1;
constexpr auto LongDelayPasses = static_cast<std::int64_t>(LongDelayLimit) + 1;
constexpr std::chrono::microseconds ShortDelayLength{150'000};
constexpr std::chrono::microseconds LongDelayLength{700'000};

constexpr std::string_view Caption = "2 valounari";
constexpr std::string_view Instructions1 =
    " Ukolem teto hry je dostat cerny kamen na policko bileho kamene tak,aby prosel";
constexpr std::string_view Instructions2 = " vsechna pole a kazde jen jednou.Ovladani :8";
constexpr std::string_view Keys = "4 5 6 ";
constexpr std::string_view Prompt = " Zadej obtiznost (5-17):";
static_assert(Caption.size() == 11 && Instructions1.size() == 78 && Instructions2.size() == 44 &&
              Keys.size() == 6 && Prompt.size() == 24);

}  // namespace

void Game::show_title() {
  check(0, Phase::title, 1);
  s_.screen.enter_graphics_mode();
  check(0, Phase::title, 2);
  CountedDelay short_delay(s_.runtime, ShortDelayPasses, ShortDelayLength);
  loop_counter = 1;
  while (loop_counter <= LastColour) {
    check(0, Phase::title, 3);
    const int colour = to_integer(s_.runtime, loop_counter);
    s_.screen.draw_circle(CentreX, CentreY, 12 * loop_counter + 46, colour);
    check(0, Phase::title, 4);
    s_.screen.draw_circle(CentreX, CentreY, 12 * loop_counter + 40, colour);
    check(0, Phase::title, 5);
    s_.text.move_cursor(16, 36);
    s_.screen.set_colour(colour);
    s_.text.print_line(Caption);
    check(0, Phase::title, 6);
    // The passes run no check point, and the counter ends past its limit as they leave it.
    short_delay.run_unchecked();
    delay_counter = ShortDelayLimit + 1;
    check(0, Phase::title, 7);
    loop_counter += 1;
  }
  check(0, Phase::title, 8);
  loop_counter = 0;
  CountedDelay long_delay(s_.runtime, LongDelayPasses, LongDelayLength);
  do {
    check(0, Phase::title, 9);
    long_delay.pass();
    loop_counter += 1;
  } while (loop_counter <= LongDelayLimit);
  // The key that ends the wait is dropped.
  check(0, Phase::title, 10);
  if (!s_.text.poll_key().empty()) return;
  for (;;) {
    check(0, Phase::title, 11);
    if (!s_.text.poll_key().empty()) return;
  }
}

void Game::ask_board_size() {
  check(0, Phase::size, 1);
  s_.screen.clear_screen();
  s_.text.print_line("");
  check(0, Phase::size, 2);
  s_.text.print_line(Instructions1);
  check(0, Phase::size, 3);
  s_.text.print_line(Instructions2);
  check(0, Phase::size, 4);
  s_.text.move_cursor(3, 52);
  s_.text.print_line(Keys);
  for (;;) {
    check(1, Phase::size, 5);
    board_size = s_.input.input_number(Prompt, true, true);
    board_size = integer_part(board_size);
    check(1, Phase::size, 6);
    if (!is_true(cond_or(condition(board_size < 5), condition(board_size > 17)))) break;
  }
  check(1, Phase::size, 7);
  // An even board cannot be walked through all its squares from start to goal: both stand on
  // the main diagonal, on the same colour of the checkerboard, while a walk over all N*N
  // squares of an even board ends on the other colour. So every size gets the allowance of an
  // odd one, which leaves one square free and makes every size winnable.
  end_allowance = 3;
}

}  // namespace vl
