#include "app/program.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "game/game.h"
#include "platform/fresh_pages.h"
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
  FreshPagesPtr<Services> services;  // the screen's picture is drawn all over at once
  std::unique_ptr<Game> game;
  std::unique_ptr<ConsoleMirror> mirror;
  try {
    services = make_in_fresh_pages<Services>(machine);
    game = std::make_unique<Game>(*services);
    if (options.mirror_console) {
      mirror = std::make_unique<ConsoleMirror>(*services);
      services->runtime.set_screen_console(mirror.get());
    }
  } catch (const std::bad_alloc&) {
    machine.console_write("\nM\x82moire insuffisante\n");
    return GameEndStatus;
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
    return GameEndStatus;
  } catch (const std::exception& e) {
    return end_after_failure(services->runtime, e.what());
  } catch (...) {
    return end_after_failure(services->runtime, "unknown exception");
  }
  return GameEndStatus;
}

}  // namespace vl
