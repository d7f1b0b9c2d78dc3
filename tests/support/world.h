// A fresh headless world for a test, in one line: `World w("type 5\\r");`
#pragma once

#include <string_view>
#include <utility>

#include "machines/headless/headless_machine.h"
#include "platform/key_script/key_script.h"
#include "services/services.h"

namespace vl::test {

struct World {
  explicit World(std::string_view script = "", bool redirected = false)
      : World(parse_key_script(script), redirected) {}
  explicit World(KeyScript script, bool redirected = false)
      : machine(std::move(script), redirected), s(machine) {}

  HeadlessMachine machine;
  Services s;
};

// Runs `body`, which must end the program, and returns the exit status it ended with.
template <typename Body>
int run_to_end(Body&& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.exit_status;
  }
  return -1;  // the body returned: the program did not end
}

}  // namespace vl::test
