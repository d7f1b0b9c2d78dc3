/*
 * Drives a Runtime on a simulated machine whose keys come from a script text, and checks the
 * console output, the machine clock and the key queue afterwards. Control alternates between two
 * calls: wait lets scripted keys arrive, and statement_hook is the check point where latched
 * printer, pause and break requests take effect. Calls expected to end the program go through
 * run_to_end, which hands control back to the test so that the World can still be inspected. Time
 * is machine time, so a script of many seconds needs no real waiting.
 */
#include "services/runtime.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/world.h"

namespace vl {
namespace {

using test::run_to_end;
using test::World;

constexpr Step PlayStep{2, 0x0201};
// MachineTime counts ticks of the timer clock, so one second is as many ticks as its frequency.
constexpr MachineTime Second{TimerClockHz};

// Console text is in DOS code page bytes, where 0x8A is è; the escape ends before the m, which is
// no hex digit.
const std::string Prompt = "\nAppuyez sur une touche pour retourner au syst\x8Ame";

// The play loop's shape: a check point, then an empty poll that lets the machine idle.
void poll_forever(Runtime& runtime) {
  // Has no exit of its own: it leaves only when the hook or the wait ends the program, so callers
  // wrap it in run_to_end.
  for (;;) {
    runtime.statement_hook(PlayStep);
    if (!runtime.machine().key_queue().pop()) runtime.wait(WaitFor::key_poll);
  }
}

// Starts the run, lets the machine deliver the script's first keys, then runs one check point
// (which holds until a releasing key when the first keys latched a pause).
void first_keys_then_check_point(World& w) {
  w.s.runtime.start();
  w.s.runtime.wait(WaitFor::key_poll);
  w.s.runtime.statement_hook(PlayStep);
}

TEST(Runtime, CheckPointWithNothingLatchedChangesNothing) {
  World w;
  w.s.runtime.start();
  // Check points alone must cost no machine time and never wait, however many run; hence the exact
  // zeros below.
  for (int i = 0; i < 100000; ++i) w.s.runtime.statement_hook(PlayStep);
  EXPECT_EQ(w.machine.now(), MachineTime{0});
  EXPECT_EQ(w.machine.wait_calls(), 0u);
  EXPECT_FALSE(w.s.runtime.printer_echo());
  EXPECT_FALSE(w.s.runtime.paused());
  EXPECT_TRUE(w.machine.console_output().empty());
}

TEST(Runtime, NormalEndWritesNothingAndRunsEndActionsInOrder) {
  World w;
  std::vector<std::string> order;
  // Registered display first, yet sound must run first: the stage decides the order, not the
  // registration.
  w.s.runtime.add_end_action(EndStage::display, [&] { order.push_back("display"); });
  w.s.runtime.add_end_action(EndStage::sound, [&] { order.push_back("sound"); });
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { w.s.runtime.end_program(); }), 0);
  EXPECT_EQ(w.machine.console_output(), "");
  EXPECT_EQ(order, (std::vector<std::string>{"sound", "display"}));
}

TEST(Runtime, ErrorReportIsOneLineNamingTheNumberedLine) {
  struct Case {
    Step step;
    int number;
    const char* report;
  };
  const Case cases[] = {
      {{3, 0x0307},
       5,
       "\nAppel de fonction interdit dans ligne 3 de module 7KQZ     \x85 l'adresse "
       "1003:0307\n"},
      {{0, 0x0101},
       5,
       "\nAppel de fonction interdit dans module 7KQZ     \x85 l'adresse 1000:0101\n"},
      {{1, 0x0305},
       6,
       "\nD\x82passement de capacit\x82 dans ligne 1 de module 7KQZ     "
       "\x85 l'adresse 1001:0305\n"},
      {{8, 0x0601},
       99,
       "\nErreur non imprimable dans ligne 8 de module 7KQZ     \x85 l'adresse "
       "1008:0601\n"},
  };
  for (const Case& c : cases) {
    // With redirected output no key prompt follows, so the whole output can be compared with the
    // report.
    World w("", /*redirected=*/true);
    w.s.runtime.start();
    w.s.runtime.statement_hook(c.step);
    EXPECT_EQ(run_to_end([&] { w.s.runtime.raise_error(c.number); }), 0);
    EXPECT_EQ(w.machine.console_output(), c.report);
  }
}

TEST(Runtime, ErrorOnTheConsoleAsksForAKey) {
  World w("idle\nkey X\nwait 5000\nkey Y");
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { w.s.runtime.raise_error(7); }), 0);
  const std::string& out = w.machine.console_output();
  EXPECT_NE(out.find("M\x82moire insuffisante dans module"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - Prompt.size() - 1), Prompt + "\n");
  EXPECT_LT(w.machine.now(), 5 * Second);  // X ended the wait, not the end of the script
}

TEST(Runtime, BreakEndsAtTheNextCheckPointWithThePrompt) {
  World w("wait 100\nkey Ctrl+Break\nidle\nkey Space");
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { poll_forever(w.s.runtime); }), 0);
  EXPECT_EQ(w.machine.console_output(), "*Rupture*" + Prompt + "\n");
  // Script waits are in milliseconds: 100 there is 100,000 microseconds here.
  EXPECT_GE(w.machine.now(), nearest_machine_time(std::chrono::microseconds{100'000}));
}

TEST(Runtime, BreakWithRedirectedOutputEndsWithoutPrompt) {
  World w("key Ctrl+Break\nwait 5000\nkey Space", /*redirected=*/true);
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { poll_forever(w.s.runtime); }), 0);
  EXPECT_EQ(w.machine.console_output(), "*Rupture*");
  EXPECT_LT(w.machine.now(), Second);
}

TEST(Runtime, KeyPromptIgnoresBreakPauseAndModifiersAlone) {
  // The first Ctrl+Break ends the program and brings up the prompt. Five waits of 1000 ms then
  // separate the ignored keys from X, so a clock below 5 s would mean that one of them was
  // accepted, and one above 6 s that X was not.
  World w(
      "key Ctrl+Break\n"
      "idle\nkey Ctrl+Break\nwait 1000\nkey Ctrl+NumLock\nwait 1000\nkey Shift\n"
      "wait 1000\nkey Ctrl\nwait 1000\nkey Alt\nwait 1000\nkey X\nwait 5000\nkey Y");
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { poll_forever(w.s.runtime); }), 0);
  // The prompt's wait began at 0.1 s; X came at 5.1 s.
  EXPECT_GE(w.machine.now(), 5 * Second);
  EXPECT_LT(w.machine.now(), 6 * Second);
}

TEST(Runtime, PauseHoldsUntilTheNextKeyAndBreakReleasesIt) {
  // The releasing key comes at 2 s, or at 3 s in the last case, where a second Ctrl+NumLock
  // precedes Z. The final Space comes 9 s later, outside the window checked below.
  for (const char* release : {"key Ctrl+Break", "key X", "key Ctrl+NumLock\nwait 1000\nkey Z"}) {
    SCOPED_TRACE(release);
    World w(std::string("key Ctrl+NumLock\nwait 2000\n") + release + "\nwait 9000\nkey Space");
    first_keys_then_check_point(w);  // the pause is latched: held there until the releasing key
    EXPECT_FALSE(w.s.runtime.paused());
    EXPECT_GE(w.machine.now(), 2 * Second);
    EXPECT_LT(w.machine.now(), 4 * Second);
    EXPECT_TRUE(w.machine.key_queue().empty());  // the releasing key was swallowed
    // Ctrl+Break as the releasing key wrote no *Rupture*, and the check point returned normally.
    EXPECT_EQ(w.machine.console_output(), "");
  }
}

TEST(Runtime, KeysAfterTheReleasingOneReachTheQueue) {
  World w("key Ctrl+NumLock\nidle\nkey X\ntype 6");
  first_keys_then_check_point(w);  // X releases the program and is swallowed
  w.s.runtime.wait(WaitFor::key_poll);
  // The pair holds the character and its scan code, 7 for the 6 key.
  EXPECT_EQ(w.machine.key_queue().pop(), (KeyPair{'6', 0x07}));
}

TEST(Runtime, PrinterKeyWhileHeldSwitchesTheCopyAndKeepsTheProgramHeld) {
  World w("key Ctrl+NumLock\nwait 1000\nkey Ctrl+PrtSc\nwait 1000\nkey Space");
  first_keys_then_check_point(w);
  EXPECT_GE(w.machine.now(), 2 * Second);   // only Space released it
  EXPECT_TRUE(w.s.runtime.printer_echo());  // switched once, not back again on the way up
  EXPECT_TRUE(w.machine.key_queue().empty());
}

TEST(Runtime, KeyReleasesAHeldProgramEvenWithTheQueueFull) {
  // Fifteen letters fill the queue, so X has no place to go and can act only on the pause.
  World w("type abcdefghijklmno\nkey Ctrl+NumLock\nwait 1000\nkey X");
  w.s.runtime.start();
  w.s.runtime.wait(WaitFor::key_poll);
  ASSERT_TRUE(w.machine.key_queue().full());
  w.s.runtime.statement_hook(PlayStep);  // held, then released by X, which needs no room
  EXPECT_FALSE(w.s.runtime.paused());
  EXPECT_EQ(w.machine.now(), Second);
  EXPECT_EQ(w.machine.key_queue().size(), KeyQueue::Capacity);
}

TEST(Runtime, HeldProgramPassesShiftAndSwallowsLockKeys) {
  World w("key Ctrl+NumLock\nwait 1000\nkey Shift\nkey NumLock\nkey Alt\nwait 1000\nkey Space");
  first_keys_then_check_point(w);
  EXPECT_GE(w.machine.now(), 2 * Second);  // only Space released it
}

TEST(Runtime, RequestsBetweenCheckPointsAreTakenPrinterPauseBreak) {
  World w("key Ctrl+PrtSc\nkey Ctrl+NumLock\nkey Ctrl+Break", /*redirected=*/true);
  w.s.runtime.start();
  w.s.runtime.wait(WaitFor::key_poll);  // all three latched before the next check point
  EXPECT_EQ(run_to_end([&] { w.s.runtime.statement_hook(PlayStep); }), 0);
  EXPECT_TRUE(w.s.runtime.printer_echo());
  // No key follows to release the pause, so this text shows that the latched break got past it.
  // The echo being on shows that the printer request was taken before the run ended.
  EXPECT_EQ(w.machine.console_output(), "*Rupture*");
}

TEST(Runtime, PrinterKeyFlipsTheEchoAndReachesTheQueue) {
  World w("key Ctrl+PrtSc\nidle\nkey Ctrl+PrtSc");
  first_keys_then_check_point(w);
  EXPECT_TRUE(w.s.runtime.printer_echo());
  // A key without a character has 0 in the first place; 114 is the PC code for Ctrl+PrtSc.
  EXPECT_EQ(w.machine.key_queue().pop(), (KeyPair{0, 114}));
  w.s.runtime.wait(WaitFor::key_poll);
  w.s.runtime.statement_hook(PlayStep);
  EXPECT_FALSE(w.s.runtime.printer_echo());
}

TEST(Runtime, No87EchoesItsValueAtStart) {
  // Leading blanks are dropped from the echo, and a value with nothing else in it writes no line
  // at all.
  const std::pair<const char*, const char*> cases[] = {
      {"  coprocesseur absent", "coprocesseur absent\n"}, {"   ", ""}, {"", ""}};
  for (const auto& [value, echo] : cases) {
    World w;
    w.machine.set_environment("NO87", value);
    w.s.runtime.start();
    EXPECT_EQ(w.machine.console_output(), echo);
  }
}

TEST(Runtime, ScriptUsedUpEndsTheRunLikeAClosedWindow) {
  World w("type 8");
  w.s.runtime.start();
  EXPECT_EQ(run_to_end([&] { poll_forever(w.s.runtime); }), 0);
  EXPECT_EQ(w.machine.console_output(), "");  // no prompt: a closed window asks nothing
}

}  // namespace
}  // namespace vl
