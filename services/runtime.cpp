#include "services/runtime.h"

#include <cstdio>
#include <string>

#include "platform/pc_codes.h"

namespace vl {
namespace {

constexpr std::string_view ModuleName = "7KQZ";

// The pause before the key prompt waits (200 x 1000 empty passes on the old machine).
constexpr MachineTime PromptPause{TimerClockHz / 10};

}  // namespace

std::string_view error_message(int number) {
  switch (number) {
    case IllegalFunctionCall:
      return "Appel de fonction interdit";
    case Overflow:
      return "D\x82passement de capacit\x82";
    case OutOfMemory:
      return "M\x82moire insuffisante";
    case SubscriptOutOfRange:
      return "Indice en dehors des limites";
    case DivisionByZero:
      return "Division par z\x82ro";
    case TypeMismatch:
      return "Types incompatibles";
    default:
      return "Erreur non imprimable";
  }
}

Runtime::Runtime(Machine& machine) : machine_(machine) {}

Runtime::~Runtime() {
  machine_.set_input_handler(nullptr);
}

void Runtime::start() {
  machine_.set_input_handler(this);
  // The old start-up checks of the operating system's version, the stack and the floating-point
  // unit have no counterpart here and are left out. NO87 only switched the coprocessor off (the
  // results stayed the same), so all that remains of it is the echo of its value.
  if (auto no87 = machine_.environment("NO87")) {
    std::string_view value = *no87;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    if (!value.empty()) {
      machine_.console_write(value);
      machine_.console_write("\n");
    }
  }
}

void Runtime::latch(std::atomic<bool>& request) {
  request.store(true, std::memory_order_release);
  latched_.store(true, std::memory_order_release);
}

bool Runtime::on_key(const KeyEvent& event) {
  const bool held = paused_.load(std::memory_order_acquire);
  if (!event.down && !held) return false;
  const bool is_break = event.scan == scan::ScrollLock && event.mods.ctrl;
  const bool is_pause = event.scan == scan::NumLock && !event.extended && event.mods.ctrl;
  // Keypad * on old keyboards, PrtSc (with E0) on later ones.
  const bool is_printer = event.scan == scan::PadStar && event.mods.ctrl;
  if (is_break) {
    latch(held ? pause_request_ : break_request_);
    return true;
  }
  if (is_pause) {
    if (!held) latch(pause_request_);
    return true;
  }
  if (!held) {
    if (is_printer) latch(printer_request_);
    return false;  // the printer key also reaches the key queue
  }
  // Held: the printer key only switches the copy, and only as it goes down (taken on its way up
  // too, it would switch the copy back).
  if (is_printer) {
    if (event.down) latch(printer_request_);
    return true;
  }
  // Shift and Ctrl go on as usual, Alt and the lock keys are swallowed, any other key releases
  // the program.
  switch (event.scan) {
    case scan::LeftShift:
    case scan::RightShift:
    case scan::Ctrl:
      return false;
    case scan::Alt:
    case scan::CapsLock:
    case scan::NumLock:
    case scan::ScrollLock:
    case scan::PadIns:
      return true;
    default:
      latch(pause_request_);
      return true;
  }
}

void Runtime::on_close_request() {
  latch(close_request_);
}

bool Runtime::take_requests() {
  bool held = false;
  for (;;) {
    latched_.store(false, std::memory_order_release);
    if (close_request_.load(std::memory_order_acquire)) shut_down(Cause::closed);
    if (printer_request_.exchange(false)) printer_echo_ = !printer_echo_;
    if (pause_request_.exchange(false)) {
      paused_.store(!paused_.load(std::memory_order_relaxed), std::memory_order_release);
    }
    if (break_request_.exchange(false)) {
      break_requested_ = true;
      paused_.store(false, std::memory_order_release);
    }
    report_state();
    if (latched_.load(std::memory_order_acquire)) continue;
    if (!paused_.load(std::memory_order_relaxed)) break;
    // Held: tones already queued go on sounding while we wait for the releasing key.
    wait(WaitFor::held);
    held = true;
  }
  if (break_requested_) {
    break_requested_ = false;
    break_end();
  }
  return held;
}

void Runtime::report_state() {
  const bool held = paused_.load(std::memory_order_relaxed);
  if (held == shown_held_ && printer_echo_ == shown_echo_) return;
  shown_held_ = held;
  shown_echo_ = printer_echo_;
  machine_.show_program_state(held, printer_echo_);
}

void Runtime::break_end() {
  machine_.key_queue().clear();
  write_console("*Rupture*");
  shut_down(Cause::brk);
}

void Runtime::end_program() {
  shut_down(Cause::normal);
}

void Runtime::raise_error(int number) {
  std::string report = "\n";
  report += error_message(number);
  report += " dans ";
  if (step_.line != 0) {
    report += "ligne " + std::to_string(step_.line) + " de ";
  }
  report += "module ";
  std::string field(ModuleName);
  field.resize(8, ' ');
  report += field;
  report += " \x85 l'adresse ";
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", 0x1000u + step_.line,
                static_cast<unsigned>(step_.address));
  report += location;
  report += "\n";
  write_console(report);
  shut_down(Cause::error);
}

void Runtime::add_end_action(EndStage stage, std::function<void()> action) {
  end_actions_.emplace_back(stage, std::move(action));
}

void Runtime::run_end_actions(EndStage stage) {
  // Each stage runs once, also when a failure interrupted the end and end_after_failure()
  // takes over.
  bool& done = stage == EndStage::sound ? sound_stage_done_ : display_stage_done_;
  if (done) return;
  done = true;
  for (auto& [action_stage, action] : end_actions_) {
    if (action_stage == stage) action();
  }
}

void Runtime::end_after_failure() {
  ending_ = true;
  run_end_actions(EndStage::sound);
  run_end_actions(EndStage::display);
  machine_.set_input_handler(nullptr);
}

void Runtime::wait(WaitFor why) {
  try {
    machine_.wait(why);
  } catch (const MachineClosed&) {
    shut_down(Cause::closed);
  }
}

void Runtime::delay(MachineTime duration) {
  try {
    machine_.delay(duration);
  } catch (const MachineClosed&) {
    shut_down(Cause::closed);
  }
}

void Runtime::write_console(std::string_view cp437) {
  // Redirected output goes to its file even while the screen is on, as it did under DOS.
  if (screen_console_ != nullptr && !machine_.console_redirected()) {
    screen_console_->write_console_text(cp437);
  } else {
    machine_.console_write(cp437);
  }
}

void Runtime::key_prompt() {
  write_console("\nAppuyez sur une touche pour retourner au syst\x8Ame");
  machine_.delay(PromptPause);
  machine_.key_queue().clear();
  // The handler still swallows Break and Pause here, and Shift, Ctrl or Alt alone put nothing
  // into the queue, so none of them ends the wait.
  while (!machine_.key_queue().pop()) machine_.wait(WaitFor::key_prompt);
  write_console("\n");
}

void Runtime::shut_down(Cause cause) {
  if (!ending_) {
    ending_ = true;
    run_end_actions(EndStage::sound);
    if ((cause == Cause::brk || cause == Cause::error) && !machine_.console_redirected()) {
      try {
        key_prompt();
      } catch (const MachineClosed&) {
        // The window went away while the prompt waited: end as the prompt would have.
      }
    }
    run_end_actions(EndStage::display);
    machine_.set_input_handler(nullptr);
  }
  throw ProgramEnd{0};
}

}  // namespace vl
