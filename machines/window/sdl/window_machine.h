// The real machine: an SDL2 window, the keyboard and the sound card.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "machines/headless/key_script.h"
#include "platform/machine.h"

namespace vl {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole scale that fits the desktop
  bool fullscreen = false;
  bool mute = false;
  int volume = 100;           // percent
  bool keep_picture = false;  // after the end, until a key or a close
  std::string record_path;    // where the played keys go as a key script; empty: nowhere
  std::string printer_path;   // where the printer copy goes; empty: nowhere
  // --replay: the keys come from this script, in real time; the player's own keys only hold
  // and resume it (Space). Its snaps are written as the headless machine writes them.
  std::optional<KeyScript> replay;
  double replay_speed = 1.0;  // machine time per real time, with the sound following it
};

// Runs `program` (the whole game, given the machine) on its own thread while this thread owns
// SDL: events, the keyboard handler's calls and the picture. Returns the program's exit status.
// Closing the window, SIGINT and SIGTERM ask the program to end (every later wait throws
// MachineClosed).
int run_in_window(const WindowOptions& options, const std::function<int(Machine&)>& program);

}  // namespace vl
