// The headless machine's key script: one command a line, '#' starts a comment.
//   type TEXT   key NAME   wait MS   idle   snap FILE.png
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace vl {

struct ScriptItem {
  enum class Kind { press, wait, idle, snap };
  Kind kind = Kind::press;
  int line = 0;                // line of the script, for messages
  std::vector<KeyEvent> keys;  // press: the events, downs and ups, in order
  bool needs_room = true;      // press: held back while the type-ahead queue is full
  MachineTime wait{};          // wait
  std::string file;            // snap
};

struct KeyScript {
  std::vector<ScriptItem> items;
};

class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws KeyScriptError, whose message names the line ("line 3: unknown key 'Foo'").
KeyScript parse_key_script(std::string_view text);

}  // namespace vl
