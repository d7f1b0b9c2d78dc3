#include "services/tones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "game/game.h"
#include "machines/headless/sound_outputs.h"
#include "tests/support/played_game.h"
#include "tests/support/world.h"

namespace vl {
namespace {

using test::run_to_end;
using test::World;
using Kind = SpeakerChange::Kind;

constexpr MachineTime P = TonePeriod;

SpeakerChange on(MachineTime at, std::uint16_t divisor) {
  return {at, Kind::on, divisor};
}
SpeakerChange off(MachineTime at) {
  return {at, Kind::off, 0};
}

// Lets every queued tone sound to its end.
void sound_out(World& w) {
  while (w.s.tones.engine_on()) w.machine.wait(WaitFor::tone);
}

void expect_engine_idle(const World& w) {
  EXPECT_FALSE(w.s.tones.engine_on());
  EXPECT_FALSE(w.machine.tone_clock_running());
  EXPECT_EQ(w.s.tones.waiting(), 0);
  EXPECT_EQ(w.s.tones.left(), 0);
}

struct ToneCase {
  int frequency;
  float duration;
  std::uint16_t divisor;
  int periods;
};

class ToneTable : public ::testing::TestWithParam<ToneCase> {};

// The tones the game asks for: divisor and length, from the tick that starts the tone to the
// tick that switches the speaker off. The first tick comes one period after the call.
TEST_P(ToneTable, SoundsItsDivisorForItsLength) {
  const ToneCase c = GetParam();
  World w;
  w.s.tones.play_tone(c.frequency, c.duration);
  EXPECT_EQ(w.machine.now(), MachineTime{0}) << "the call returns at once";
  EXPECT_TRUE(w.s.tones.engine_on());
  EXPECT_EQ(w.s.tones.waiting(), 1);
  sound_out(w);
  const std::vector<SpeakerChange> expected = {on(P, c.divisor), off(P + c.periods * P)};
  EXPECT_EQ(w.machine.speaker_log(), expected);
  expect_engine_idle(w);
}

INSTANTIATE_TEST_SUITE_P(GameTones, ToneTable,
                         ::testing::Values(ToneCase{37, 1, 32248, 33}, ToneCase{100, 5, 11931, 165},
                                           ToneCase{120, 5, 9943, 165}, ToneCase{140, 5, 8522, 165},
                                           ToneCase{140, 8, 8522, 264},
                                           ToneCase{100, 8, 11931, 264}));

// Lengths from odd durations: U = 22 d rounded to even, length U + U/2, both capped at 65 535.
INSTANTIATE_TEST_SUITE_P(
    Durations, ToneTable,
    ::testing::Values(ToneCase{1000, 0.05f, 1193, 1},     // U = 1 (1.1)
                      ToneCase{1000, 0.07f, 1193, 3},     // U = 2 (1.54)
                      ToneCase{1000, 0.5f, 1193, 16},     // U = 11
                      ToneCase{1000, 2.5f, 1193, 82},     // U = 55
                      ToneCase{32767, 1, 36, 33},         // the highest frequency
                      ToneCase{1000, 2000, 1193, 65535},  // length 66 000 capped
                      ToneCase{1000, 65535, 1193, 65535}  // U capped, then the length
                      ));

TEST(Tones, ClickLasts33PeriodsOf2048TimerCycles) {
  World w;
  w.s.tones.play_tone(37, 1);
  sound_out(w);
  const auto& log = w.machine.speaker_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].at - log[0].at, MachineTime{33 * 2048});
  EXPECT_EQ(to_microseconds(log[1].at - log[0].at).count(), 56'641);  // 56.641 ms
  EXPECT_EQ(tone_log_text(log), "1716 on 32248\n58358 off\n");
}

TEST(Tones, DurationTooShortForOneUnitQueuesNothing) {
  World w;
  w.s.tones.play_tone(100, 0.02f);                   // 22 d = 0.44
  w.s.tones.play_tone(100, std::ldexp(1.0f, -130));  // upper half not zero: no stop either
  EXPECT_FALSE(w.s.tones.engine_on());
  EXPECT_TRUE(w.machine.speaker_log().empty());
}

// Clicks called back to back: the first two are queued at once, every later one returns when
// the tone ahead has one period left, so they come one per 33 periods without a gap.
TEST(Tones, ClicksInQuickSuccessionArePacedOnePer33Periods) {
  World w;
  std::vector<MachineTime> returned;
  for (int i = 0; i < 6; ++i) {
    w.s.tones.play_tone(37, 1);
    returned.push_back(w.machine.now());
  }
  EXPECT_EQ(returned, (std::vector<MachineTime>{MachineTime{0}, MachineTime{0}, 33 * P, 66 * P,
                                                99 * P, 132 * P}));
  sound_out(w);
  std::vector<SpeakerChange> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(on(P + i * 33 * P, 32248));
  expected.push_back(off(P + 6 * 33 * P));
  EXPECT_EQ(w.machine.speaker_log(), expected);
}

TEST(Tones, ThirdCallReturnsWhenFirstToneHasOnePeriodLeft) {
  World w;
  w.s.tones.play_tone(100, 5);
  w.s.tones.play_tone(120, 5);
  EXPECT_EQ(w.machine.now(), MachineTime{0});
  EXPECT_EQ(w.s.tones.waiting(), 2);
  w.s.tones.play_tone(140, 5);
  EXPECT_EQ(w.machine.now(), P + 164 * P);
  EXPECT_EQ(w.s.tones.left(), 1);
  EXPECT_EQ(w.s.tones.waiting(), 2);
  sound_out(w);
  const std::vector<SpeakerChange> expected = {on(P, 11931), on(166 * P, 9943), on(331 * P, 8522),
                                               off(496 * P)};
  EXPECT_EQ(w.machine.speaker_log(), expected);
}

// A quiet tick lets a wait go on past it, so it must leave everything a waiting call looks at
// as it was: the engine on, the queue, and the wait rule (two tones ahead, or a tone with two
// periods or more left). Every tick of a tune is checked, stepped by hand.
TEST(Tones, OnlyTicksThatChangeNothingAWaiterSeesAreQuiet) {
  World w;
  w.s.tones.play_tone(100, 5);  // 165 periods
  w.s.tones.play_tone(37, 1);   // 33
  const auto rule = [&] { return w.s.tones.waiting() >= 2 || w.s.tones.left() >= 2; };
  int ticks = 0;
  int quiet = 0;
  while (w.s.tones.engine_on()) {
    const bool rule_before = rule();
    const int waiting_before = w.s.tones.waiting();
    const ToneTick tick = w.s.tones.on_tone_tick();
    ++ticks;
    if (!tick.quiet) continue;
    ++quiet;
    EXPECT_EQ(tick.speaker, ToneTick::Speaker::unchanged) << "tick " << ticks;
    EXPECT_FALSE(tick.stop_clock) << "tick " << ticks;
    EXPECT_TRUE(w.s.tones.engine_on()) << "tick " << ticks;
    EXPECT_EQ(w.s.tones.waiting(), waiting_before) << "tick " << ticks;
    EXPECT_EQ(rule(), rule_before) << "tick " << ticks;
    EXPECT_GE(w.s.tones.left(), 2) << "tick " << ticks;
  }
  // Each tone: its first tick starts it, the ticks down to two left are quiet, the last two
  // are not (the rule may change, then the next tone or the end).
  EXPECT_EQ(ticks, 1 + 165 + 33);
  EXPECT_EQ(quiet, (165 - 2) + (33 - 2));
}

// A run of ticks is the same ticks one by one: it stops at the first that is not quiet or at
// its most, and leaves the engine where as many single ticks would.
TEST(Tones, ARunOfTicksIsItsTicksOneByOne) {
  const auto state = [](const World& w) {
    return std::tuple(w.s.tones.engine_on(), w.s.tones.waiting(), w.s.tones.left());
  };
  const auto queue_tune = [](World& w) {
    w.s.tones.play_tone(100, 5);
    w.s.tones.play_tone(37, 1);
  };
  for (int most : {1, 2, 3, 7, 40, 164, 165, 1000}) {
    SCOPED_TRACE(most);
    World single, runs;
    queue_tune(single);
    queue_tune(runs);
    int ticks = 0;
    while (runs.s.tones.engine_on()) {
      const ToneClockListener::Run run = runs.s.tones.on_tone_ticks(most);
      ASSERT_GE(run.ticks, 1);
      ASSERT_LE(run.ticks, most);
      ToneTick last{};
      for (int i = 0; i < run.ticks; ++i) {
        last = single.s.tones.on_tone_tick();
        if (i + 1 < run.ticks) {
          ASSERT_TRUE(last.quiet) << "tick " << ticks + i + 1;
        }
      }
      ticks += run.ticks;
      ASSERT_TRUE(run.ticks == most || !last.quiet) << "tick " << ticks;
      EXPECT_EQ(run.last.speaker, last.speaker) << "tick " << ticks;
      EXPECT_EQ(run.last.divisor, last.divisor) << "tick " << ticks;
      EXPECT_EQ(run.last.stop_clock, last.stop_clock) << "tick " << ticks;
      EXPECT_EQ(run.last.quiet, last.quiet) << "tick " << ticks;
      ASSERT_EQ(state(runs), state(single)) << "tick " << ticks;
    }
    EXPECT_EQ(ticks, 1 + 165 + 33);
  }
}

TEST(Tones, CallWhileOneToneSoundsAndNoneWaitsReturnsAtItsLastPeriod) {
  World w;
  w.s.tones.play_tone(100, 5);
  w.machine.delay(10 * P);  // sounding, nothing waiting
  w.s.tones.play_tone(120, 5);
  EXPECT_EQ(w.machine.now(), 165 * P);
  EXPECT_EQ(w.s.tones.left(), 1);
  EXPECT_EQ(w.s.tones.waiting(), 1);
}

// The outcome: a tune and at once the end of the program. Only the first tone is heard, and
// its last period is cut; the two waiting tones are dropped.
TEST(Tones, EndOfProgramRightAfterATuneCutsItsFirstTone) {
  World w;
  w.s.runtime.start();
  w.s.tones.play_tone(100, 5);
  w.s.tones.play_tone(120, 5);
  w.s.tones.play_tone(140, 5);
  EXPECT_EQ(run_to_end([&] { w.s.runtime.end_program(); }), 0);
  const std::vector<SpeakerChange> expected = {on(P, 11931), off(165 * P)};
  EXPECT_EQ(w.machine.speaker_log(), expected);
  EXPECT_EQ(w.machine.speaker_log()[1].at - w.machine.speaker_log()[0].at, 164 * P);
  expect_engine_idle(w);
}

TEST(Tones, EndWithNothingSoundingLeavesTheSpeakerAlone) {
  World w;
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { w.s.runtime.end_program(); }), 0);
  EXPECT_TRUE(w.machine.speaker_log().empty());
  expect_engine_idle(w);
}

// +0, and positive values whose upper 16 bits are zero, stop the sound without waiting.
TEST(Tones, ZeroDurationStopsAtOnce) {
  for (const float zero :
       {0.0f, std::ldexp(1.0f, -134), std::numeric_limits<float>::denorm_min()}) {
    SCOPED_TRACE(zero);
    World w;
    w.s.tones.play_tone(100, 5);
    w.s.tones.play_tone(120, 5);
    w.s.tones.play_tone(140, 5);  // returns at 165 P, the second and third waiting
    w.s.tones.play_tone(1000, zero);
    EXPECT_EQ(w.machine.now(), 165 * P);
    expect_engine_idle(w);
    const std::vector<SpeakerChange> expected = {on(P, 11931), off(165 * P)};
    EXPECT_EQ(w.machine.speaker_log(), expected);
    // The engine starts afresh for the next tone.
    w.s.tones.play_tone(37, 1);
    sound_out(w);
    EXPECT_EQ(w.machine.speaker_log().size(), 4u);
    EXPECT_EQ(w.machine.speaker_log()[2], on(166 * P, 32248));
  }
}

TEST(Tones, ZeroDurationWithNothingSoundingDoesNothing) {
  World w;
  w.s.tones.play_tone(100, 0.0f);
  EXPECT_TRUE(w.machine.speaker_log().empty());
  expect_engine_idle(w);
}

// Frequency 0 is the divisor-18 tone that nobody hears; a later call waits for it.
TEST(Tones, FrequencyZeroIsAnInaudibleToneThatLaterCallsWaitFor) {
  World w;
  w.s.tones.play_tone(0, 5);
  w.s.tones.play_tone(37, 1);
  EXPECT_EQ(w.machine.now(), MachineTime{0});
  w.s.tones.play_tone(37, 1);
  EXPECT_EQ(w.machine.now(), 165 * P);
  sound_out(w);
  const std::vector<SpeakerChange> expected = {on(P, 18), on(166 * P, 32248), on(199 * P, 32248),
                                               off(232 * P)};
  EXPECT_EQ(w.machine.speaker_log(), expected);
}

struct RefusedCall {
  int frequency;
  float duration;
  int error;
};

class RefusedCalls : public ::testing::TestWithParam<RefusedCall> {};

// A refused call reports its error and queues nothing; the program ends with status 0.
TEST_P(RefusedCalls, RaiseTheirErrorAndQueueNothing) {
  const RefusedCall c = GetParam();
  World w("", /*redirected=*/true);
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { w.s.tones.play_tone(c.frequency, c.duration); }), 0);
  EXPECT_NE(w.machine.console_output().find(std::string(error_message(c.error))), std::string::npos)
      << w.machine.console_output();
  EXPECT_TRUE(w.machine.speaker_log().empty());
  expect_engine_idle(w);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedCalls,
    ::testing::Values(RefusedCall{100, -0.0f, 5}, RefusedCall{100, -1.0f, 5},
                      RefusedCall{100, -std::numeric_limits<float>::denorm_min(), 5},
                      RefusedCall{100, 65535.5f, 5},       // rounds to 65 536
                      RefusedCall{100, 2147483520.0f, 5},  // the largest float below 2^31
                      RefusedCall{100, 2147483648.0f, 6},
                      RefusedCall{100, std::numeric_limits<float>::infinity(), 6},
                      RefusedCall{36, 1, 5}, RefusedCall{1, 1, 5}, RefusedCall{-37, 1, 5},
                      RefusedCall{32768, 1, 5}));

TEST(Tones, LargestDurationThatRoundsInRangeIsAccepted) {
  World w;
  w.s.tones.play_tone(100, 65535.49f);
  EXPECT_TRUE(w.s.tones.engine_on());
}

// A refused frequency is found only after the wait; the end then cuts the sounding tone.
TEST(Tones, RefusedFrequencyWaitsFirst) {
  World w("", /*redirected=*/true);
  w.s.runtime.start();
  w.s.tones.play_tone(100, 5);
  w.machine.delay(5 * P);
  EXPECT_EQ(run_to_end([&] { w.s.tones.play_tone(36, 1); }), 0);
  EXPECT_EQ(w.machine.now(), 165 * P);
  EXPECT_NE(w.machine.console_output().find("Appel de fonction interdit"), std::string::npos);
  const std::vector<SpeakerChange> expected = {on(P, 11931), off(165 * P)};
  EXPECT_EQ(w.machine.speaker_log(), expected);
  expect_engine_idle(w);
}

// The break check runs all through the wait, not only once on entry.
TEST(Tones, BreakWhileWaitingEndsTheProgramFromInsideTheCall) {
  World w("wait 100\nkey Ctrl+Break", /*redirected=*/true);
  w.s.runtime.start();
  w.s.tones.play_tone(100, 5);
  w.s.tones.play_tone(120, 5);
  bool returned = false;
  EXPECT_EQ(run_to_end([&] {
              w.s.tones.play_tone(140, 5);
              returned = true;
            }),
            0);
  EXPECT_FALSE(returned);
  EXPECT_EQ(w.machine.console_output(), "*Rupture*");
  const MachineTime pressed = nearest_machine_time(std::chrono::microseconds{100'000});
  EXPECT_GE(w.machine.now(), pressed);
  EXPECT_LE(w.machine.now(), pressed + P);
  ASSERT_EQ(w.machine.speaker_log().size(), 2u);
  EXPECT_EQ(w.machine.speaker_log()[1], off(w.machine.now()));
  expect_engine_idle(w);
}

// Without the redirection the break asks for a key; with none coming the run still ends, 0.
TEST(Tones, BreakWhileWaitingOnTheConsoleShowsThePrompt) {
  World w("key Ctrl+Break");
  w.s.runtime.start();
  w.s.tones.play_tone(100, 5);
  w.s.tones.play_tone(120, 5);
  EXPECT_EQ(run_to_end([&] { w.s.tones.play_tone(140, 5); }), 0);
  EXPECT_EQ(w.machine.console_output().rfind("*Rupture*", 0), 0u);
  EXPECT_NE(w.machine.console_output().find("Appuyez sur une touche"), std::string::npos);
  expect_engine_idle(w);
}

// An engine that goes away with its tone still sounding (an exception unwinding the services)
// takes itself off the tone clock, so the clock never ticks into freed memory.
TEST(Tones, EngineDestroyedWhileSoundingLeavesTheClock) {
  HeadlessMachine machine;
  {
    Services s(machine);
    s.tones.play_tone(100, 5);
    machine.delay(10 * P);
    ASSERT_TRUE(machine.tone_clock_running());
  }
  EXPECT_FALSE(machine.tone_clock_running());
  machine.delay(200 * P);  // no tick may reach the destroyed engine (ASan would tell)
}

// A tone wait held by a pause looks again as soon as the hold ends. Three moves typed at once:
// the third move's click waits for the two before it, the pause 10 ms later holds that wait,
// and both clicks sound out during the hold. On the release the third click is queued at once,
// whatever the script does next: nothing but `idle`, or a line due much later.
TEST(Tones, HeldToneWaitLooksAgainAtTheRelease) {
  using std::chrono::milliseconds;
  auto play = [](const std::string& after) {
    SCOPED_TRACE(after);
    World w(std::string("idle\nkey Space\nidle\ntype 5\\r\nidle\ntype 666\nwait 10\n"
                        "key Ctrl+NumLock\nwait 500\nkey Space\n") +
            after);
    Game game(w.s);
    ASSERT_EQ(test::play_game(w, game), 0);

    std::vector<MachineTime> clicks;
    for (const SpeakerChange& change : w.machine.speaker_log())
      if (change.kind == Kind::on) clicks.push_back(change.at);
    ASSERT_EQ(clicks.size(), 3u);
    const MachineTime typed = clicks[0] - P;  // the first click starts one period after its call
    EXPECT_EQ(clicks[1], clicks[0] + 33 * P);
    const MachineTime released =
        typed + nearest_machine_time(milliseconds{10}) + nearest_machine_time(milliseconds{500});
    EXPECT_EQ(clicks[2], released + P);
    EXPECT_EQ(game.moves, 3);
    EXPECT_EQ(game.stone_col, 5);
  };
  play("idle\n");
  play("wait 2000\ntype x\n");
}

TEST(ToneLog, OneLinePerChangeInMicroseconds) {
  const std::vector<SpeakerChange> log = {on(MachineTime{0}, 32248),
                                          off(33 * P),
                                          {MachineTime{TimerClockHz}, Kind::bell, 0},
                                          on(MachineTime{2 * TimerClockHz + 1}, 18)};
  EXPECT_EQ(tone_log_text(log), "0 on 32248\n56641 off\n1000000 bell\n2000000 on 18\n");
}

}  // namespace
}  // namespace vl
