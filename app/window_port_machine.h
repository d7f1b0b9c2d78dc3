// The program's side of the window's module boundary: the Machine the game runs on, over the
// WindowPort the module hands over, with the C++ run-time's work (MachineClosed, the callbacks'
// exceptions, the environment's strings) done here.
#pragma once

#include <functional>

#include "machines/window/sdl/window_machine.h"
#include "platform/machine.h"

namespace vl {

class WindowPortMachine final : public Machine {
 public:
  explicit WindowPortMachine(WindowPort& port) : port_(port) {}

  MachineTime now() const override { return port_.now(); }
  void wait(WaitFor why) override;
  void delay(MachineTime duration) override;
  bool enter_display() override { return port_.enter_display(); }
  void present(const Frame& frame) override { port_.present(frame); }
  void restore_display() override { port_.restore_display(); }
  void set_input_handler(InputHandler* handler) override;
  KeyQueue& key_queue() override { return port_.key_queue(); }
  void speaker_off() override { port_.speaker_off(); }
  void start_tone_clock(ToneClockListener* listener) override;
  void stop_tone_clock() override { port_.stop_tone_clock(); }
  void console_write(std::string_view cp437) override { port_.console_write(cp437); }
  bool console_redirected() const override { return port_.console_redirected(); }
  void bell() override { port_.bell(); }
  void printer_write(std::string_view cp437) override { port_.printer_write(cp437); }
  std::optional<std::string> environment(const char* name) const override;
  void show_program_state(bool held, bool printer_echo) override {
    port_.show_program_state(held, printer_echo);
  }

 private:
  // The handler and the listener the module calls: they forward to the program's, and an
  // exception ends the program here instead of unwinding into the module.
  struct Handler final : InputHandler {
    InputHandler* to = nullptr;
    bool on_key(const KeyEvent& event) noexcept override { return to->on_key(event); }
    void on_close_request() noexcept override { to->on_close_request(); }
  };
  struct Listener final : ToneClockListener {
    ToneClockListener* to = nullptr;
    ToneTick on_tone_tick() noexcept override { return to->on_tone_tick(); }
  };

  WindowPort& port_;
  // Two of each, used in turn: the machine may still be calling the one it had until the call
  // that installs the other returns, so only the one not installed is changed.
  Handler handlers_[2];
  int handler_ = 0;
  Listener listeners_[2];
  int listener_ = 0;
};

// A WindowProgram: runs the program at `context` (a std::function<int(Machine&)>) on `port` and
// gives its exit status, the window closing ending it with 0 and a failure with 70.
int run_on_window_port(WindowPort& port, void* context) noexcept;

}  // namespace vl
