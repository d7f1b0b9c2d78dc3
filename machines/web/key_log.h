// The keys of the game so far, kept by the page's machine for "Save game": a key script that
// `valounari --headless --keys FILE` replays to the same pictures and ending, as the window's
// --record writes it. One thread.
#pragma once

#include <optional>
#include <string>

#include "platform/key_queue.h"
#include "platform/key_script/played_keys.h"
#include "platform/machine.h"

namespace vl {

class KeyLog {
 public:
  // A key went down at `at`, before it goes into the queue; one the queue then refuses is
  // taken back with refused().
  void key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                std::optional<KeyPair> queued) {
    add(at, played_.key_down(event, swallowed, queued));
  }
  void refused() { played_.refused(); }
  void popped(MachineTime at) { add(at, played_.popped()); }
  void cleared(int count) { played_.cleared(count); }
  // The script, lasting until `until`.
  std::string script(MachineTime until) const;

 private:
  void add(MachineTime at, const std::string& line) {
    if (!line.empty()) append_step(&lines_, &written_until_, at, line);
  }

  PlayedKeys played_;
  std::string lines_;
  MachineTime written_until_{};
};

}  // namespace vl
