// The keys of the game so far, kept by the page's machine for "Save game": a key script that
// `valounari --headless --keys FILE` replays to the same pictures and ending, as the window's
// --record writes it. A typed key is written at the moment the game took it from the queue;
// the handler's keys (break, pause, printer copy, the key that lets a held program go) when
// they came. One thread.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/key_queue.h"
#include "platform/machine.h"

namespace vl {

class KeyLog {
 public:
  // A key went down at `at`, before it goes into the queue; one the queue then refuses is
  // taken back with refused().
  void key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                std::optional<KeyPair> queued);
  void refused();
  void popped(MachineTime at);
  void cleared(int count);
  // The script, lasting until `until`.
  std::string script(MachineTime until) const;

 private:
  void add_line(MachineTime at, const std::string& line);

  std::string lines_;
  MachineTime written_until_{};
  std::deque<std::string> in_queue_;  // the lines of the keys in the queue, oldest first
};

}  // namespace vl
