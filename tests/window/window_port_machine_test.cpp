// The program's side of the window module's boundary: MachineClosed, the callbacks and the
// environment are handled on the program's side, and nothing thrown leaves it.
#include "app/window_port_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vl {
namespace {

// Stands in for the window module. It logs wait, delay, present and console_write as strings in
// call order, and keeps the last handler and listener pointers so that a test can call back
// through them as the module would.
class FakePort final : public WindowPort {
 public:
  // Setting this changes only what closing() answers: wait and delay still return normally, so a
  // MachineClosed seen by a test was thrown by WindowPortMachine.
  bool closing_now = false;
  std::vector<std::string> calls;
  // Not owned, and overwritten by each set_input_handler call; a test that needs the earlier
  // handler must copy the pointer first.
  InputHandler* handler = nullptr;
  ToneClockListener* listener = nullptr;
  KeyQueue queue;

  bool closing() const noexcept override { return closing_now; }
  MachineTime now() const noexcept override { return MachineTime{42}; }
  void wait(WaitFor) noexcept override { calls.push_back("wait"); }
  void delay(MachineTime d) noexcept override {
    // The count goes into the record, so a delay of MachineTime{7} logs "delay 7" and a changed
    // duration would fail the comparison.
    calls.push_back("delay " + std::to_string(d.count()));
  }
  bool enter_display() noexcept override { return true; }
  void present(const Frame&) noexcept override { calls.push_back("present"); }
  void restore_display() noexcept override {}
  void set_input_handler(InputHandler* h) noexcept override { handler = h; }
  KeyQueue& key_queue() noexcept override { return queue; }
  void speaker_off() noexcept override {}
  void start_tone_clock(ToneClockListener* l) noexcept override { listener = l; }
  void stop_tone_clock() noexcept override {}
  void console_write(std::string_view text) noexcept override {
    calls.push_back("console " + std::string(text));
  }
  bool console_redirected() const noexcept override { return false; }
  void bell() noexcept override {}
  void printer_write(std::string_view) noexcept override {}
  // The module's strings would be freed by the program's run-time: never asked for.
  std::optional<std::string> environment(const char*) const noexcept override {
    // ADD_FAILURE marks the test failed but lets it run on, so this noexcept function still
    // returns normally.
    ADD_FAILURE() << "the module's environment() was called";
    return std::nullopt;
  }
  void show_program_state(bool, bool) noexcept override {}
};

// Counts what reaches it. With throws set, on_key throws before counting, so a failed call leaves
// keys unchanged.
struct Handler final : InputHandler {
  int keys = 0, closes = 0;
  bool throws = false;
  bool on_key(const KeyEvent&) override {
    if (throws) throw std::runtime_error("handler");
    ++keys;
    return true;
  }
  void on_close_request() override { ++closes; }
};

struct Listener final : ToneClockListener {
  // Serves as a tag: the divisor in a returned tick tells which listener answered.
  std::uint16_t divisor = 0;
  ToneTick on_tone_tick() override {
    return {.speaker = ToneTick::Speaker::on, .divisor = divisor};
  }
};

TEST(WindowPortMachine, WaitsAndDelaysThrowMachineClosedOnlyOnceThePortIsClosing) {
  // Each name is also the exact record the fake port should hold after the call.
  const std::vector<std::pair<const char*, std::function<void(Machine&)>>> calls = {
      {"wait", [](Machine& m) { m.wait(WaitFor::key_poll); }},
      {"delay 7", [](Machine& m) { m.delay(MachineTime{7}); }},
  };
  for (const auto& [name, call] : calls) {
    for (const bool closing : {false, true}) {
      SCOPED_TRACE(std::string(name) + (closing ? ", closing" : ", open"));
      // A fresh port for each of the four combinations keeps calls down to the one entry compared
      // below.
      FakePort port;
      port.closing_now = closing;
      WindowPortMachine machine(port);
      if (closing) {
        EXPECT_THROW(call(machine), MachineClosed);
      } else {
        EXPECT_NO_THROW(call(machine));
      }
      // The record is there even when MachineClosed was thrown, so the port is called first and
      // the exception follows.
      EXPECT_EQ(port.calls, std::vector<std::string>{name});  // made either way
    }
  }
}

TEST(WindowPortMachine, TheMachineCallsForwardersThatLeaveTheOneItMayStillCallAlone) {
  FakePort port;
  WindowPortMachine machine(port);
  Handler first, second;
  machine.set_input_handler(&first);
  InputHandler* installed_first = port.handler;
  ASSERT_NE(installed_first, nullptr);
  EXPECT_NE(installed_first, &first);
  EXPECT_TRUE(installed_first->on_key(KeyEvent{}));
  installed_first->on_close_request();
  EXPECT_EQ(first.keys, 1);
  EXPECT_EQ(first.closes, 1);

  machine.set_input_handler(&second);
  // The old forwarder must stay alive and keep its own target. Reusing one object for both
  // handlers would give equal pointers here and send a late call to the wrong handler.
  ASSERT_NE(port.handler, installed_first);
  port.handler->on_key(KeyEvent{});
  EXPECT_EQ(second.keys, 1);
  installed_first->on_key(KeyEvent{});  // a call still running on the old one
  // The late call takes first.keys from 1 to 2; a retargeted forwarder would have left it at 1.
  EXPECT_EQ(first.keys, 2);

  machine.set_input_handler(nullptr);
  // Null is passed on as null, not wrapped in a forwarder with no target.
  EXPECT_EQ(port.handler, nullptr);

  Listener a, b;
  a.divisor = 100;
  b.divisor = 200;
  machine.start_tone_clock(&a);
  ToneClockListener* installed_a = port.listener;
  EXPECT_EQ(installed_a->on_tone_tick().divisor, 100);
  machine.start_tone_clock(&b);
  EXPECT_NE(port.listener, installed_a);
  EXPECT_EQ(port.listener->on_tone_tick().divisor, 200);
  // The replaced listener still answers 100 after the port has been given the one answering 200.
  EXPECT_EQ(installed_a->on_tone_tick().divisor, 100);
}

TEST(WindowPortMachineDeathTest, AnExceptionFromAHandlerEndsTheProgramBeforeTheModule) {
  // The threadsafe style runs the test binary afresh for the child process instead of continuing
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process must die inside on_key: an exception that came back out to this block would fail
  // the test, since googletest does not count a throw as a death.
  EXPECT_DEATH(
      {
        FakePort port;
        WindowPortMachine machine(port);
        Handler handler;
        handler.throws = true;
        machine.set_input_handler(&handler);
        port.handler->on_key(KeyEvent{});
      },
      "");
}

TEST(WindowPortMachine, TheEnvironmentIsReadOnTheProgramsSide) {
  setenv("VL_PORT_TEST_VALUE", "12", 1);
  FakePort port;
  WindowPortMachine machine(port);
  // FakePort's own environment() reports a failure when called, so this also checks that the
  // lookup bypasses the port.
  EXPECT_EQ(machine.environment("VL_PORT_TEST_VALUE"), std::optional<std::string>("12"));
  EXPECT_EQ(machine.environment("VL_PORT_TEST_UNSET_NAME"), std::nullopt);
}

TEST(RunOnWindowPort, TheProgramsEndBecomesAStatusAndNothingEscapes) {
  struct Case {
    const char* name;
    std::function<int(Machine&)> program;
    bool closing;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"returns",
       [](Machine& m) {
         m.console_write("hi");
         return 3;
       },
       false, 3, ""},
      {"closed",
       [](Machine& m) {
         // The port is closing, so this wait throws MachineClosed, return 5 is never reached and
         // the status is 0.
         m.wait(WaitFor::key_poll);
         return 5;
       },
       true, 0, ""},
      {"fails", [](Machine&) -> int { throw std::runtime_error("broken"); }, false, 70,
       "valounari: broken\n"},
      {"throws anything", [](Machine&) -> int { throw 1; }, false, 70,
       "valounari: unexpected failure\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    port.closing_now = c.closing;
    // The cases are const, so a copy is needed to pass a pointer to a non-const function.
    auto program = c.program;
    testing::internal::CaptureStderr();
    const int status = run_on_window_port(port, &program);
    // Ends the capture begun above; googletest allows one stderr capture at a time, so each round
    // must finish its own.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace vl
