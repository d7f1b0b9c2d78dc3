// Machine time over the whole range a key script can reach: every conversion exact (against
// 128-bit arithmetic), a script past the range refused where it is read, and a run of years of
// waiting that keeps its tone log in order and its WAV refused as too long, not cut to a header.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "app/program.h"
#include "machines/headless/headless_machine.h"
#include "machines/headless/sound_outputs.h"
#include "platform/key_script/key_script.h"
#include "platform/machine.h"
#include "platform/speaker_synth.h"

namespace vl {
namespace {

__extension__ using Wide = __int128;  // GCC and Clang: exact references

Wide floor_div(Wide a, Wide b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
Wide ceil_div(Wide a, Wide b) {
  return -floor_div(-a, b);
}

// Times from 0 to the longest script, the edges and a spread of random ones between.
std::vector<std::int64_t> times_in_range() {
  const std::int64_t max = MaxKeyScriptTime.count();
  std::vector<std::int64_t> times = {0, 1, TimerClockHz - 1, TimerClockHz, max - 1, max, max / 2,
                                     std::int64_t{1} << 40,
                                     // five years and 89 days, where the plain forms overflowed
                                     std::int64_t{5} * 365 * 86'400 * TimerClockHz,
                                     std::int64_t{89} * 86'400 * TimerClockHz + 12'345};
  std::mt19937_64 random(20261226);
  std::uniform_int_distribution<std::int64_t> any(0, max);
  for (int i = 0; i < 100'000; ++i) times.push_back(any(random));
  // Small ones too, where rounding shows.
  std::uniform_int_distribution<std::int64_t> small(0, 10 * TimerClockHz);
  for (int i = 0; i < 10'000; ++i) times.push_back(small(random));
  return times;
}

TEST(MachineTime, EveryConversionIsExactOverTheScriptsRange) {
  for (const std::int64_t c : times_in_range()) {
    SCOPED_TRACE(c);
    const MachineTime t{c};
    ASSERT_EQ(Wide{to_microseconds(t).count()}, floor_div(Wide{c} * 1'000'000, TimerClockHz));
    ASSERT_EQ(Wide{to_nanoseconds(t).count()}, floor_div(Wide{c} * 1'000'000'000, TimerClockHz));
    ASSERT_EQ(Wide{SpeakerSynth::frames_until(t)},
              ceil_div(Wide{c} * SpeakerSynth::SampleRateHz, TimerClockHz));
    const std::chrono::nanoseconds ns = nearest_nanoseconds(t);
    ASSERT_EQ(Wide{ns.count()},
              floor_div(Wide{c} * 2'000'000'000 + TimerClockHz, 2 * TimerClockHz));
    ASSERT_EQ(nearest_machine_time(ns), t);  // back to the same cycle
    ASSERT_EQ(Wide{floor_machine_time(ns).count()},
              floor_div(Wide{ns.count()} * TimerClockHz, 1'000'000'000));
  }
}

std::string day_waits(int days) {
  std::string text;
  for (int i = 0; i < days; ++i) text += "wait 86400000\n";
  return text;
}

TEST(MachineTime, ScriptLongerThanTheRangeIsRefusedWhereItIsRead) {
  const KeyScript longest = parse_key_script(day_waits(MaxKeyScriptDays));
  EXPECT_EQ(longest.length(), MaxKeyScriptTime);
  try {
    parse_key_script(day_waits(MaxKeyScriptDays) + "type x\nwait 0.001\n");
    FAIL() << "a script past the range was read";
  } catch (const KeyScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "line " + std::to_string(MaxKeyScriptDays + 2) +
                                         ": the waits add up to more than 100000 days");
  }
}

TEST(MachineTime, YearsOfWaitingKeepTheToneLogInOrderAndTheWavRefused) {
  // Random runs: between the game's keys, long spans of waiting (a click and the win's tones
  // sound after them); up to a century in all.
  std::mt19937_64 random(7);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    std::uniform_int_distribution<int> days(0, 6'000);
    std::string script = day_waits(days(random)) + "idle\nkey Space\n" + day_waits(days(random)) +
                         "idle\ntype 5\\r\nidle\n" + day_waits(days(random)) +
                         "type 845555688688665456554486\n";
    HeadlessMachine machine(parse_key_script(script));
    ASSERT_EQ(run_program(machine), 0);
    const auto& log = machine.speaker_log();
    ASSERT_FALSE(log.empty());
    std::int64_t last = 0;
    for (const SpeakerChange& change : log) {
      const std::int64_t us = to_microseconds(change.at).count();
      ASSERT_GE(us, last);
      last = us;
    }
    const std::string text = tone_log_text(log);
    EXPECT_EQ(text.find('-'), std::string::npos);
    std::string error;
    const std::string wav = testing::TempDir() + "years.wav";
    EXPECT_FALSE(write_wav(wav, log, machine.now(), &error));
    EXPECT_NE(error.find(" of sound, more than a WAV file holds (12 h 25 min)"), std::string::npos)
        << error;
    EXPECT_EQ(error.find('-', wav.size()), std::string::npos) << error;  // no negative length
  }
}

}  // namespace
}  // namespace vl
