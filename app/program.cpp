#include "app/program.h"

#include <memory>
#include <new>

#include "game/game.h"
#include "services/services.h"

namespace vl {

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
  }
  return 0;
}

}  // namespace vl
