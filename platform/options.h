// The choices of the command line, as the program hands them to the machine that it runs: the
// headless machine writes its outputs from them, the window module opens its window with them.
#pragma once

#include <string>

namespace vl {

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  // Headless outputs; an empty path is not written.
  std::string keys;  // key script file, "-" for standard input
  std::string screenshot;
  std::string screen_text;
  std::string tone_log;
  std::string wav;
  bool redirected = false;
  // Window.
  int scale = 0;  // 0: the largest whole scale that fits the desktop
  bool fullscreen = false;
  bool mute = false;
  int volume = 100;                 // percent of the full sound
  bool keep_picture = false;        // after the end, until a key or a close
  std::string record;               // where the played keys go, as a key script
  std::string replay;               // a key script to play in the window, "-" for standard input
  double replay_speed = 1.0;        // machine time per real time in the replay
  bool arrows_type_digits = false;  // the arrow keys type 8 4 5 6
  // Both: where the printer copy goes, appended to.
  std::string printer;
};

}  // namespace vl
