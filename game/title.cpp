// The title of concentric circles and the board-size prompt.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "game/game.h"

namespace vl {
namespace {

constexpr int CentreX = 323;
constexpr int CentreY = 246;
constexpr float LastColour = 15;
constexpr float ShortDelayLimit = 350;
constexpr float LongDelayLimit = 3500;

// The counted delays take machine time: the 351 passes of the short delay together last
// 150 ms, the 3501 passes of the long delay 0.7 s. Each pass of the long delay gets its share of
// the total so that the shares add up exactly.
constexpr std::int64_t ShortDelayUs = 150'000;
constexpr std::int64_t LongDelayUs = 700'000;
constexpr auto LongDelayPasses = static_cast<std::int64_t>(LongDelayLimit) + 1;

// The machine time of the long delay's passes from `first` up to (not including) `end`.
MachineTime passes_time(std::int64_t first, std::int64_t end) {
  using std::chrono::microseconds;
  auto start_of = [](std::int64_t pass) {
    return nearest_machine_time(microseconds{pass * LongDelayUs / LongDelayPasses});
  };
  return start_of(end) - start_of(first);
}

// The last pass from `first` on whose delay ends within `quiet` of its start, or `first` when
// none does (that one then runs on its own).
std::int64_t last_quiet_pass(std::int64_t first, MachineTime quiet) {
  std::int64_t low = first;  // the passes first..low are taken together
  std::int64_t high = LongDelayPasses - 1;
  if (passes_time(first, first + 1) >= quiet) return first;
  while (low < high) {
    const std::int64_t mid = low + (high - low + 1) / 2;
    if (passes_time(first, mid + 1) < quiet)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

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
    // The 351 passes run no check point, so nothing can act before the last one is done: they
    // pass in one delay of their whole time, and the counter ends past its limit as they leave it.
    s_.runtime.delay(nearest_machine_time(std::chrono::microseconds{ShortDelayUs}));
    delay_counter = ShortDelayLimit + 1;
    check(0, Phase::title, 7);
    loop_counter += 1;
  }
  check(0, Phase::title, 8);
  loop_counter = 0;
  do {
    check(0, Phase::title, 9);
    // The passes whose delays all end before the machine can next deliver anything see nothing
    // at their check points: they pass together, in one delay of their summed time.
    const std::int64_t pass = static_cast<std::int64_t>(loop_counter);
    const std::int64_t last = last_quiet_pass(pass, s_.runtime.quiet_time());
    s_.runtime.delay(passes_time(pass, last + 1));
    loop_counter = static_cast<float>(last + 1);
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
  // squares of an even board ends on the other colour. So even sizes get the same allowance as
  // odd ones, which leaves one square free and makes every size winnable.
  if (integer_part(board_size / 2) == board_size / 2) {
    end_allowance = 3;  // even
  } else {
    end_allowance = 3;  // odd
  }
}

}  // namespace vl
