/*
 * Checks that a delay split into many passes can reach the machine as fewer, longer delays without
 * the program noticing. A logging wrapper records each delay and hands it to a headless machine
 * whose scripted keys arrive at set times. The same loop of check points drives either a plain
 * delay per pass, as the reference, or a CountedDelay, and both must see the same keys, break and
 * end time. The other tests fix the number of delays: one where no key can arrive or no check
 * point looks, one per pass where the machine cannot see ahead.
 */
#include "services/counted_delay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_machine.h"
#include "platform/key_script/key_script.h"
#include "services/services.h"

namespace vl {
namespace {

using std::chrono::microseconds;

constexpr Step DelayStep{0, 0x0109};

// The headless machine, with every delay logged; `knows_ahead` false hides its quiet_until, as
// on a machine whose keys come at any moment.
class DelayLog final : public Machine {
 public:
  DelayLog(std::string_view script, bool knows_ahead)
      : inner(parse_key_script(script), /*redirected=*/true), knows_ahead(knows_ahead) {}

  MachineTime now() const override { return inner.now(); }
  void wait(WaitFor why) override { inner.wait(why); }
  void delay(MachineTime duration) override {
    delays.push_back(duration);
    inner.delay(duration);
  }
  // Answering with the present time promises no quiet span at all, so there is nothing over which
  // passes could be joined.
  MachineTime quiet_until() override { return knows_ahead ? inner.quiet_until() : now(); }
  bool enter_display() override { return inner.enter_display(); }
  void present(const Frame& frame) override { inner.present(frame); }
  void restore_display() override { inner.restore_display(); }
  void set_input_handler(InputHandler* handler) override { inner.set_input_handler(handler); }
  KeyQueue& key_queue() override { return inner.key_queue(); }
  void speaker_off() override { inner.speaker_off(); }
  void start_tone_clock(ToneClockListener* listener) override { inner.start_tone_clock(listener); }
  void stop_tone_clock() override { inner.stop_tone_clock(); }
  void console_write(std::string_view cp437) override { inner.console_write(cp437); }
  bool console_redirected() const override { return inner.console_redirected(); }
  void bell() override { inner.bell(); }
  void printer_write(std::string_view cp437) override { inner.printer_write(cp437); }
  std::optional<std::string> environment(const char* name) const override {
    return inner.environment(name);
  }
  void show_program_state(bool held, bool printer_echo) override {
    inner.show_program_state(held, printer_echo);
  }

  HeadlessMachine inner;
  bool knows_ahead;
  std::vector<MachineTime> delays;
};

// What the check points of a delay's passes saw: the keys waiting at each, and where a break
// ended the program (the pass and the machine time).
struct Seen {
  std::vector<std::size_t> keys;
  // Empty when every pass ran; otherwise the zero-based pass during which ProgramEnd was thrown.
  std::optional<std::int64_t> ended_at_pass;
  MachineTime end{};
  bool operator==(const Seen&) const = default;
};

// Runs `passes` passes, each after a check point, through `one_pass`.
template <typename Pass>
Seen run_passes(DelayLog& machine, Services& s, std::int64_t passes, Pass one_pass) {
  Seen seen;
  s.runtime.start();
  // Declared outside the try so that the handler can still tell which pass was under way.
  std::int64_t pass = 0;
  try {
    for (; pass < passes; ++pass) {
      // The check point comes before the count and the delay. If it ends the program, that pass
      // adds no entry to keys, so the length of keys also shows where a break struck.
      s.runtime.statement_hook(DelayStep);
      seen.keys.push_back(machine.key_queue().size());
      one_pass(pass);
    }
  } catch (const ProgramEnd&) {
    seen.ended_at_pass = pass;
  }
  // Read on both paths, so a run cut short by a break is compared by its time too.
  seen.end = machine.now();
  return seen;
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct Case {
  const char* name;
  std::string script;
  std::int64_t passes;
  std::int64_t length_us;
};

// Passes taken together must leave every check point seeing what it sees when each pass is
// its own delay of its share: the same keys at the same passes, a break at the same pass, the
// same machine time at the end.
TEST(CountedDelay, ChecksSeeWhatTheyWouldSeeWithOneDelayAPass) {
  const Case cases[] = {
      {"nothing in the script", "", 3501, 700'000},
      {"a key before the start", "key a\n", 3501, 700'000},
      {"a key in the middle", "wait 100\nkey a\n", 3501, 700'000},
      {"keys close together", "wait 50\nkey a\nwait 1\nkey b\nwait 0\nkey c\n", 3501, 700'000},
      {"a key after the end", "wait 900\nkey a\n", 3501, 700'000},
      {"an idle waits for a wait", "wait 10\nkey a\nidle\nkey b\n", 3501, 700'000},
      {"a full queue", repeated("wait 2\nkey a\n", 40), 351, 150'000},
      {"a break", "wait 350\nkey Ctrl+Break\n", 3501, 700'000},
      {"a pause released by a key", "wait 5\nkey Ctrl+NumLock\nwait 20\nkey a\n", 7, 1'000},
      {"uneven shares", "wait 1\nkey a\n", 7, 1'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const microseconds length{c.length_us};

    // The reference and the counted run each get their own machine from the same script, since a
    // run moves its clock on and takes in its keys.
    DelayLog plain(c.script, true);
    Services plain_services(plain);
    const Seen expected = run_passes(plain, plain_services, c.passes, [&](std::int64_t pass) {
      // Multiplying before dividing spreads the remainder over the passes. With 1000 us in 7
      // passes the starts are 0, 142, 285, 428, 571, 714, 857 and 1000, so the shares are 142 or
      // 143 us and add up to exactly the whole length.
      auto start_of = [&](std::int64_t k) {
        return nearest_machine_time(microseconds{k * c.length_us / c.passes});
      };
      plain_services.runtime.delay(start_of(pass + 1) - start_of(pass));
    });

    DelayLog counted(c.script, true);
    Services counted_services(counted);
    // The object keeps its place between calls of pass(), so one instance serves the whole run.
    CountedDelay delay(counted_services.runtime, c.passes, length);
    const Seen seen =
        run_passes(counted, counted_services, c.passes, [&](std::int64_t) { delay.pass(); });

    EXPECT_EQ(seen.keys, expected.keys);
    EXPECT_EQ(seen.ended_at_pass, expected.ended_at_pass);
    EXPECT_EQ(seen.end, expected.end);
    // A break leaves part of the length unspent, so the full length is expected only of runs that
    // reach their last pass.
    if (!expected.ended_at_pass) {
      EXPECT_EQ(seen.end, nearest_machine_time(length));
    }
    EXPECT_LE(counted.delays.size(), plain.delays.size());
  }
}

TEST(CountedDelay, PassesThatNothingCanReachAreOneDelay) {
  // The key comes at 5 s, long after the 700 ms delay is over.
  DelayLog machine("wait 5000\nkey a\n", true);
  Services s(machine);
  CountedDelay delay(s.runtime, 3501, microseconds{700'000});
  run_passes(machine, s, 3501, [&](std::int64_t) { delay.pass(); });
  EXPECT_EQ(machine.delays, std::vector<MachineTime>{nearest_machine_time(microseconds{700'000})});
}

TEST(CountedDelay, OnAMachineThatKnowsNothingAheadEveryPassIsItsOwnDelay) {
  DelayLog machine("", false);
  Services s(machine);
  CountedDelay delay(s.runtime, 3501, microseconds{700'000});
  run_passes(machine, s, 3501, [&](std::int64_t) { delay.pass(); });
  ASSERT_EQ(machine.delays.size(), 3501u);
  MachineTime total{};
  // A share of 199 or 200 us is about 237.5 or 238.7 cycles, and rounding both its ends to the
  // clock moves it by less than one more.
  for (MachineTime d : machine.delays) {
    // 700 ms / 3501 is 238.6 cycles; the shares are whole microseconds apart
    EXPECT_GE(d, MachineTime{237});
    EXPECT_LE(d, MachineTime{240});
    total += d;
  }
  // The rounding of single shares must not pile up over 3501 passes.
  EXPECT_EQ(total, nearest_machine_time(microseconds{700'000}));
}

TEST(CountedDelay, PassesWithoutCheckPointsAreOneDelay) {
  DelayLog machine("wait 100\nkey a\n", true);
  Services s(machine);
  // Needed here because this test does not go through run_passes, which otherwise starts the
  // runtime.
  s.runtime.start();
  CountedDelay(s.runtime, 351, microseconds{150'000}).run_unchecked();
  EXPECT_EQ(machine.delays, std::vector<MachineTime>{nearest_machine_time(microseconds{150'000})});
  // The key falls at 100 ms, inside the 150 ms, yet does not split the delay; it is simply queued
  // by the end.
  EXPECT_EQ(machine.key_queue().size(), 1u);
}

}  // namespace
}  // namespace vl
