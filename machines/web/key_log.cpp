/*
 * Closes a copy of the logged lines with a step lasting to `until`, so logging can continue
 * afterwards.
 */
#include "machines/web/key_log.h"

namespace vl {

std::string KeyLog::script(MachineTime until) const {
  std::string text =
      "# Saved by the valounari page; replay with: valounari --headless --keys FILE\n" + lines_;
  MachineTime written = written_until_;
  append_step(&text, &written, until, {});
  return text;
}

}  // namespace vl
