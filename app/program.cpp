#include "app/program.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "game/game.h"
#include "services/services.h"

namespace vl {
namespace {

// What is left of the end after an unexpected exception, and its message unless `what` is
// null; the services are destroyed after.
int end_after_failure(Runtime& runtime, const char* what) {
  try {
    runtime.end_after_failure();
  } catch (...) {
    // An end action failed too: the destructors still give back what is left.
  }
  if (what != nullptr) std::fprintf(stderr, "valounari: internal failure: %s\n", what);
  return InternalFailureStatus;
}

}  // namespace

int run_program(Machine& machine) {
  std::unique_ptr<Services> services;
  std::unique_ptr<Game> game;
  try {
    services = std::make_unique<Services>(machine);
    game = std::make_unique<Game>(*services);
  } catch (const std::bad_alloc&) {
    machine.console_write("\nM\x82moire insuffisante\n");
    return 0;
  }
  try {
    services->runtime.start();
    game->run_game();
  } catch (const ProgramEnd& end) {
    return end.exit_status;
  } catch (const MachineClosed&) {
    // The runtime turns a closing machine into the end; should one slip past it, the window
    // was still closed, and that ends with status 0.
    end_after_failure(services->runtime, nullptr);
    return 0;
  } catch (const std::exception& e) {
    return end_after_failure(services->runtime, e.what());
  } catch (...) {
    return end_after_failure(services->runtime, "unknown exception");
  }
  return 0;
}

}  // namespace vl
