/*
 * Carries the program's calls over to the window port and turns the port's closing flag into
 * MachineClosed, which unwinds the program until run_on_window_port maps it to an exit status.
 */
#include "app/window_port_machine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/exit_status.h"

namespace vl {

void WindowPortMachine::wait(WaitFor why) {
  port_.wait(why);
  // Checked after the port returns, since closing is reported as a flag and not thrown across the
  // module boundary.
  if (port_.closing()) throw MachineClosed{};
}

void WindowPortMachine::delay(MachineTime duration) {
  port_.delay(duration);
  if (port_.closing()) throw MachineClosed{};
}

void WindowPortMachine::set_input_handler(InputHandler* handler) {
  if (handler == nullptr) return port_.set_input_handler(nullptr);
  // With handler_ at 0 the index becomes 1, so slot 0, perhaps still being called, keeps its
  // target; clearing the handler leaves the index alone.
  handler_ ^= 1;
  handlers_[handler_].to = handler;
  port_.set_input_handler(&handlers_[handler_]);
}

void WindowPortMachine::start_tone_clock(ToneClockListener* listener) {
  listener_ ^= 1;
  listeners_[listener_].to = listener;
  port_.start_tone_clock(&listeners_[listener_]);
}

std::optional<std::string> WindowPortMachine::environment(const char* name) const {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int run_on_window_port(WindowPort& port, void* context) noexcept {
  const auto& program = *static_cast<const std::function<int(Machine&)>*>(context);
  try {
    WindowPortMachine machine(port);
    return program(machine);
  } catch (const MachineClosed&) {
    return GameEndStatus;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "valounari: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "valounari: unexpected failure\n");
  }
  return InternalFailureStatus;
}

}  // namespace vl
