// The command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vl {

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  // Headless outputs.
  std::string keys;  // key script file, "-" for standard input
  std::string screenshot;
  std::string screen_text;
  std::string tone_log;
  std::string wav;
  bool redirected = false;
  // Window.
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  bool mute = false;
  int volume = 100;  // percent of the full sound
  bool keep_picture = false;
  std::string record;  // where the played keys go, as a key script
  std::string replay;  // a key script to play in the window, "-" for standard input
  double replay_speed = 1.0;
  // Both.
  std::string printer;
};

// Parses argv[1..]; on a bad option returns nothing and sets `error` to a message.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error);

extern const char* const UsageText;

}  // namespace vl
