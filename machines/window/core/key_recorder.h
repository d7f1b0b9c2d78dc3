// --record FILE: the keys the player pressed in the window, each at the machine time it acted
// (PlayedKeys says which keys and when), written as a key script that `valounari --headless
// --keys FILE` replays to the same pictures and the same ending. The waits between them are
// exact to the cycle of the timer's clock.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_queue.h"
#include "platform/key_script/played_keys.h"
#include "platform/machine.h"
#include "platform/output/output_file.h"

namespace vl {

class KeyRecorder {
 public:
  explicit KeyRecorder(std::string path);
  ~KeyRecorder();
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  // Makes the file's temporary beside it, so that a file that cannot be written is known before
  // the game starts. The keys go to it as they are played, each line flushed at once, so that a
  // crash keeps what was played in "FILE.unfinished-XXXXXX". False with "path: reason".
  bool open(std::string* error);
  // A key went down at `at`: whether the handler swallowed it, and what it puts into the queue.
  // Call it before the key goes into the queue; a key the queue then refuses is taken back
  // with refused(). Main thread.
  void key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                std::optional<KeyPair> queued);
  void refused();
  // The game took the oldest key from the queue at `at`, or emptied the queue of `count` keys.
  // Game thread.
  void popped(MachineTime at);
  void cleared(int count);
  // The program counts its standard output as redirected (it leaves out its key prompt): the
  // script says so, for the replay to count it so too. Before the first key.
  void note_redirected();
  // The player closed the window at `at`: the script lasts until then.
  void closed(MachineTime at);
  // Puts the script in place of the file (in time order). False with "path: reason".
  bool finish(std::string* error);

 private:
  void add_line(MachineTime at, std::string line);

  std::string path_;
  bool redirected_ = false;
  std::mutex mutex_;  // the rest
  std::unique_ptr<OutputFile> file_;
  MachineTime written_until_{};
  std::vector<std::pair<MachineTime, std::string>> lines_;
  PlayedKeys played_;
};

}  // namespace vl
