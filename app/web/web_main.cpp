// The web page's program: the game on the browser machine, played by the player or watched
// from a key script the page offers. The page starts a fresh module for every game, so nothing
// is left over from the last one.
#include <optional>

#include "app/program.h"
#include "machines/web/web_machine.h"
#include "platform/exit_status.h"

int main() {
  bool rejected = false;
  const std::optional<vl::KeyScript> replay = vl::take_offered_script(&rejected);
  if (rejected) return vl::UsageStatus;  // the page says why
  vl::WebMachine machine(replay ? &*replay : nullptr);
  vl::ProgramOptions options;
  options.mirror_console = true;
  const int status = vl::run_program(machine, options);
  machine.finish(status);
  return status;
}
