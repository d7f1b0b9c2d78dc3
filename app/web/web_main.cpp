// The web page's program: the game on the browser machine. The page starts a fresh module for
// every game, so nothing is left over from the last one.
#include "app/program.h"
#include "machines/web/web_machine.h"

int main() {
  vl::WebMachine machine;
  vl::ProgramOptions options;
  options.mirror_console = true;
  const int status = vl::run_program(machine, options);
  machine.finish(status);
  return status;
}
