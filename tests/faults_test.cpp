// Whole games on a machine that lacks something: no sound device (the headless machine has
// none, so the tone clock alone must pace the game) and no display with the graphics mode.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/played_game.h"

namespace vl {
namespace {

using test::run_to_end;
using test::World;

constexpr MachineTime P = TonePeriod;
constexpr MachineTime Second{TimerClockHz};
constexpr std::uint16_t ClickDivisor = 32248;
constexpr std::uint16_t Divisor100Hz = 11931;

// A won game of size 5: 24 moves, every key typed ahead of the game.
constexpr const char* WinningWalk = "845555688688665456554486";

int play(World& w) {
  Game game(w.s);
  return test::play_game(w, game);
}

TEST(NoSoundDevice, TypedAheadWinIsPacedByTheToneClock) {
  World w(std::string("idle\nkey Space\nidle\ntype 5\\r\nidle\ntype ") + WinningWalk + "\n");
  ASSERT_EQ(play(w), 0);

  // One click per move, back to back, 33 periods each: the game waited for the sound rather
  // than running ahead of it, and no click was lost.
  std::vector<MachineTime> clicks;
  const std::vector<SpeakerChange>& log = w.machine.speaker_log();
  for (const SpeakerChange& change : log)
    if (change.kind == SpeakerChange::Kind::on && change.divisor == ClickDivisor)
      clicks.push_back(change.at);
  ASSERT_EQ(clicks.size(), std::string(WinningWalk).size());
  for (std::size_t i = 1; i < clicks.size(); ++i)
    EXPECT_EQ(clicks[i] - clicks[i - 1], 33 * P) << "click " << i;

  // Then the win's first tone right after the last click, cut by the end a period early.
  ASSERT_EQ(log.size(), clicks.size() + 2);
  const SpeakerChange& tune = log[log.size() - 2];
  EXPECT_EQ(tune.kind, SpeakerChange::Kind::on);
  EXPECT_EQ(tune.divisor, Divisor100Hz);
  EXPECT_EQ(tune.at, clicks.back() + 33 * P);
  EXPECT_EQ(log.back().kind, SpeakerChange::Kind::off);
  EXPECT_EQ(log.back().at, tune.at + 164 * P);
  EXPECT_EQ(w.machine.now(), log.back().at);
  EXPECT_FALSE(w.machine.tone_clock_running());
}

// The title's first step switches to the graphics screen; without it the game reports error 5
// in no numbered line, on the console, and ends with status 0.
TEST(NoDisplay, GraphicsModeRefusedIsReportedOnTheConsole) {
  const std::regex report(
      "\nAppel de fonction interdit dans module 7KQZ     \x85 l'adresse [0-9A-F]{4}:[0-9A-F]{4}\n");
  const std::string prompt = "\nAppuyez sur une touche pour retourner au syst\x8Ame";
  const struct {
    bool redirected;
    const char* keys;
    std::string after_report;  // the key prompt, or nothing when the output is redirected
    MachineTime ends_at;       // the key ends the prompt's wait; without a prompt none is waited
  } cases[] = {
      {false, "wait 2000\nkey Space\ntype 5\\r", prompt + "\n", 2 * Second},
      {true, "wait 2000\nkey Space\ntype 5\\r", "", MachineTime{0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirected ? "redirected" : "console");
    World w(c.keys, c.redirected);
    w.machine.set_display_available(false);
    EXPECT_EQ(play(w), 0);
    const std::string& console = w.machine.console_output();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(console, match, report)) << console;
    EXPECT_EQ(match.position(0), 0);
    EXPECT_EQ(match.suffix().str(), c.after_report);
    EXPECT_EQ(w.machine.now(), c.ends_at);
    // Nothing was drawn or sounded, and the display was never switched.
    EXPECT_EQ(w.machine.last_frame(), nullptr);
    EXPECT_FALSE(w.machine.display_on());
    EXPECT_TRUE(w.machine.speaker_log().empty());
  }
}

}  // namespace
}  // namespace vl
