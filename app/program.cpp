#include "app/program.h"

#include <memory>
#include <new>
#include <string_view>

#include "game/game.h"
#include "services/services.h"

namespace vl {
namespace {

// Writes console text where the text service puts it and, while that is the picture, to the
// machine's console too.
class ConsoleMirror final : public ScreenConsole {
 public:
  explicit ConsoleMirror(Services& services) : services_(services) {}
  void write_console_text(std::string_view cp437) override {
    services_.text.write_console_text(cp437);
    if (services_.screen.in_graphics_mode()) services_.machine.console_write(cp437);
  }

 private:
  Services& services_;
};

}  // namespace

int run_program(Machine& machine, const ProgramOptions& options) {
  std::unique_ptr<Services> services;
  std::unique_ptr<Game> game;
  std::unique_ptr<ConsoleMirror> mirror;
  try {
    services = std::make_unique<Services>(machine);
    game = std::make_unique<Game>(*services);
    if (options.mirror_console) {
      mirror = std::make_unique<ConsoleMirror>(*services);
      services->runtime.set_screen_console(mirror.get());
    }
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
