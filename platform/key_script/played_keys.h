// The keys of a game as they are played, turned into key-script lines at the moments they acted,
// for a script that `valounari --headless --keys FILE` replays to the same pictures and ending
// (the window's --record, the page's "Save game"). Only keys that did something have a line:
// those that reached the type-ahead queue (a key dropped from a full queue never happened for
// the game) and those the keyboard handler took (break, pause, printer copy, the key that lets a
// held program go). A typed key acts when the game takes it from the queue: that is its moment,
// and the replay, pressing it then, has the game take it at that very moment too. One thread, or
// the caller's lock.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/machine.h"

namespace vl {

class PlayedKeys {
 public:
  // A key went down: whether the handler swallowed it and what it puts into the queue. Gives the
  // line that happens now (the handler's keys), else empty; a key for the queue is kept until
  // the game takes it. Call it before the key goes into the queue.
  std::string key_down(const KeyEvent& event, bool swallowed, std::optional<KeyPair> queued);
  // The queue refused the last key given to key_down(): it never happened.
  void refused();
  // The game took the oldest key from the queue: its line, happening now (empty when it has none).
  std::string popped();
  // The game emptied the queue of `count` keys.
  void cleared(int count);

 private:
  std::deque<std::string> in_queue_;  // the lines of the keys in the queue, oldest first
};

// Adds a step at `at` to a script whose steps so far last until `*until`: the wait to it, when
// time went by, then `line` (none when empty), each with its line end.
void append_step(std::string* script, MachineTime* until, MachineTime at, std::string_view line);

}  // namespace vl
