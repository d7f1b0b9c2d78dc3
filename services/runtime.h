// The check point, keyboard requests, error reports and the end of the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/exit_status.h"
#include "platform/machine.h"

namespace vl {

// Thrown by shut_down() once the end is done; app/ catches it and exits with `exit_status`.
struct ProgramEnd {
  int exit_status = GameEndStatus;
};

// Where the game is: the numbered line of the step (0: none) and its address in the report.
struct Step {
  std::uint8_t line = 0;
  std::uint16_t address = 0;
};

// Run-time error numbers that services raise.
enum ErrorNumber : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  TypeMismatch = 13,
};

// The French message of a run-time error ("Erreur non imprimable" when it has none).
std::string_view error_message(int number);

// Where console text goes while the graphics screen is on: the text service writes it at the
// text cursor ('\n' is a line break).
class ScreenConsole {
 public:
  virtual void write_console_text(std::string_view cp437) = 0;

 protected:
  ~ScreenConsole() = default;
};

enum class EndStage { sound, display };

class Runtime final : public InputHandler {
 public:
  explicit Runtime(Machine& machine);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Machine& machine() { return machine_; }

  // Start-up, before the game's first step: takes the keyboard and echoes NO87.
  void start();

  // The check point at the start of every numbered step of the game. With nothing latched it
  // costs a store and one flag test.
  void statement_hook(Step step) {
    step_ = step;
    if (latched_.load(std::memory_order_acquire)) [[unlikely]]
      take_requests();
  }
  // The break check that play_tone and input_number run while they wait. True when it held
  // the program: what the caller waits for may have happened meanwhile, so it looks again
  // before it waits.
  bool break_check() {
    if (latched_.load(std::memory_order_acquire)) [[unlikely]]
      return take_requests();
    return false;
  }

  [[noreturn]] void break_end();
  [[noreturn]] void end_program();
  [[noreturn]] void raise_error(int number);

  // End actions run by shut_down: `sound` ones before the key prompt, `display` ones after.
  void add_end_action(EndStage stage, std::function<void()> action);
  // The end stages that have not run yet, with no key prompt, and the keyboard given back: for
  // an unexpected exception on its way out, so that no tone tick or key runs on into objects
  // about to be destroyed.
  void end_after_failure();

  // Waiting, for every service: a closing machine ends the program here.
  void wait(WaitFor why);
  void delay(MachineTime duration);

  // Console text: at the text cursor while the screen console is set and the output is not
  // redirected, else the host's standard output.
  void write_console(std::string_view cp437);
  void set_screen_console(ScreenConsole* console) { screen_console_ = console; }

  bool printer_echo() const { return printer_echo_; }
  bool paused() const { return paused_.load(std::memory_order_acquire); }
  Step current_step() const { return step_; }

  // InputHandler, called by the machine (on the window: from its main thread).
  bool on_key(const KeyEvent& event) override;
  void on_close_request() override;

 private:
  enum class Cause { normal, closed, brk, error };

  bool take_requests();  // true when it held the program
  void report_state();   // to the machine, when held or the printer copy changed
  [[noreturn]] void shut_down(Cause cause);
  void key_prompt();
  void run_end_actions(EndStage stage);
  void latch(std::atomic<bool>& request);

  Machine& machine_;
  Step step_;
  ScreenConsole* screen_console_ = nullptr;
  std::vector<std::pair<EndStage, std::function<void()>>> end_actions_;
  bool printer_echo_ = false;
  bool shown_held_ = false;  // what the machine was last told
  bool shown_echo_ = false;
  bool break_requested_ = false;
  bool ending_ = false;
  bool sound_stage_done_ = false;
  bool display_stage_done_ = false;
  // Latched by the keyboard handler, taken by the check point.
  std::atomic<bool> latched_{false};
  std::atomic<bool> break_request_{false};
  std::atomic<bool> pause_request_{false};
  std::atomic<bool> printer_request_{false};
  std::atomic<bool> close_request_{false};
  // Whether the program is held; read by the handler's thread, written by the check point.
  std::atomic<bool> paused_{false};
};

}  // namespace vl
