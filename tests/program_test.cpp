// One run of the program on a machine that fails: an exception other than the program's own end
// still goes through the end stages and every destructor, with status 70.
#include "app/program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "machines/headless/headless_machine.h"
#include "platform/key_script/key_script.h"

namespace vl {
namespace {

// The headless machine, with a fault: wait() throws once the tone clock has run for a while, so
// the exception leaves a click sounding, the clock running and the display on.
class FailingMachine final : public Machine {
 public:
  explicit FailingMachine(std::string_view script) : inner(parse_key_script(script)) {}

  MachineTime now() const override { return inner.now(); }
  void wait(WaitFor why) override {
    if (clock_running && ++waits_with_clock > 3) throw std::runtime_error("the disk is on fire");
    inner.wait(why);
  }
  void delay(MachineTime duration) override { inner.delay(duration); }
  bool enter_display() override { return inner.enter_display(); }
  void present(const Frame& frame) override { inner.present(frame); }
  void restore_display() override { inner.restore_display(); }
  void set_input_handler(InputHandler* handler) override {
    this->handler = handler;
    inner.set_input_handler(handler);
  }
  KeyQueue& key_queue() override { return inner.key_queue(); }
  void speaker_off() override { inner.speaker_off(); }
  void start_tone_clock(ToneClockListener* listener) override {
    clock_running = true;
    inner.start_tone_clock(listener);
  }
  void stop_tone_clock() override {
    clock_running = false;
    inner.stop_tone_clock();
  }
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
  InputHandler* handler = nullptr;
  bool clock_running = false;
  int waits_with_clock = 0;
};

TEST(Program, UnexpectedExceptionEndsThroughTheEndStagesWithStatus70) {
  FailingMachine machine("idle\nkey Space\nidle\ntype 5\\r\nidle\ntype 6\n");
  testing::internal::CaptureStderr();
  const int status = run_program(machine);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, InternalFailureStatus);
  EXPECT_EQ(err, "valounari: internal failure: the disk is on fire\n");

  // It failed during the click: the sound stage cut it and stopped the clock, the display stage
  // gave the display back, and the keyboard was given back.
  ASSERT_GT(machine.waits_with_clock, 3);
  EXPECT_FALSE(machine.clock_running);
  EXPECT_FALSE(machine.inner.tone_clock_running());
  ASSERT_FALSE(machine.inner.speaker_log().empty());
  EXPECT_EQ(machine.inner.speaker_log().front().kind, SpeakerChange::Kind::on);
  EXPECT_EQ(machine.inner.speaker_log().back().kind, SpeakerChange::Kind::off);
  EXPECT_FALSE(machine.inner.display_on());
  EXPECT_EQ(machine.handler, nullptr);
  // Nothing on the console: no report, no key prompt.
  EXPECT_EQ(machine.inner.console_output(), "");
}

TEST(Program, TheGamesOwnEndsGiveStatus0) {
  const char* const scripts[] = {
      "idle\nkey Space\nidle\ntype 5\\r\nidle\ntype 845555688688665456554486\n",  // won
      "idle\nkey Space\nidle\ntype 5\\r\nidle\ntype 45668844\n",                  // lost
      "idle\nkey Ctrl+Break\nidle\nkey X\n",                                      // a break
      "idle\nkey Space\n",  // the script used up: as if the window were closed
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    HeadlessMachine machine(parse_key_script(script));
    EXPECT_EQ(run_program(machine), 0);
    EXPECT_FALSE(machine.display_on());
    EXPECT_FALSE(machine.tone_clock_running());
  }
}

}  // namespace
}  // namespace vl
