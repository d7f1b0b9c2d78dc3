/*
 * Turns the argument list into an Options in one pass from left to right, then checks the
 * combinations. Each round of the loop splits off a value, takes the next argument if the option
 * needs one, and stores the result through a chain of name tests. The first problem ends the parse
 * with a message. A repeated option with a value keeps its last one. The help text, the two name
 * lists and the chain are separate, so a new option has to be added to each that concerns it.
 */
#include "app/options.h"

#include <charconv>

namespace vl {

// Laid out by hand: the descriptions start at column 21, and continuation lines are indented to
// match. The ranges and defaults quoted here repeat the numbers tested in parse_options and have
// to change with them.
const char* const UsageText =
    "Usage: valounari [OPTION]...\n"
    "Walk the black stone over the board to the white stone, visiting every square\n"
    "once.\n"
    "Keys: 8 up, 5 down, 4 left, 6 right (main row or keypad with Num Lock).\n"
    "\n"
    "Window:\n"
    "  --scale N          whole scale of the 640x480 picture (default: the largest\n"
    "                     that fits)\n"
    "  --fullscreen       start in full screen (Alt+Enter toggles)\n"
    "  --mute             no sound (the game keeps its pace)\n"
    "  --printer FILE     where the printer copy goes (Ctrl+PrtSc switches it)\n"
    "  --volume PERCENT   loudness of the sound, 0 to 100 (default 100)\n"
    "  --keep-picture     after the end, keep the last picture until a key or close\n"
    "  --record FILE      write the keys played, with their times, as a key script\n"
    "                     that --headless --keys FILE replays\n"
    "  --replay FILE|-    play a key script in the window, in real time; Space holds\n"
    "                     and resumes it, the player's other keys do not reach the game\n"
    "  --replay-speed X   the replay's speed, 0.25 to 16 times real time (default 1)\n"
    "Keys: Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock) breaks; Pause (Ctrl+Num Lock)\n"
    "      holds until the next key; Ctrl+PrtSc switches the printer copy; Alt+Enter\n"
    "      full screen; Ctrl+Alt+S saves the picture as PNG in the pictures folder.\n"
    "Keyboards without Pause, Scroll Lock or PrtSc:\n"
    "  Ctrl+Alt+B  Ctrl+Break      Ctrl+Alt+P  Pause      Ctrl+Alt+R  Ctrl+PrtSc\n"
    "\n"
    "Headless (no window, no sound card, a virtual clock):\n"
    "  --headless         run without a window\n"
    "  --keys FILE|-      key script: type TEXT, key NAME, wait MS, idle, snap FILE\n"
    "  --screenshot FILE  the last picture shown, as PNG\n"
    "  --screen-text FILE the 30 text rows, as UTF-8\n"
    "  --tone-log FILE    one line per speaker change: 'T on D', 'T off', 'T bell'\n"
    "  --wav FILE         the speaker, 48 kHz mono 16-bit\n"
    "  --redirected       standard output counts as redirected to a file\n"
    "\n"
    "  --help             this text\n"
    "  --version          the program's version\n"
    "Option values go in the next argument or after '=' (--scale=2); '--' ends the\n"
    "options.\n"
    "\n"
    "Exit status:\n"
    "  0   any end of the game: won, lost, a break, a run-time error, window closed\n"
    "  2   a bad option or key script, or an output file that cannot be written\n"
    "  70  an internal failure, or the window's module missing from the installation\n";

namespace {

// Holds just the switches. It serves to pick the message: --mute=1 is told that it takes no value,
// while a misspelt --mut=1 falls through to the unknown-option message.
bool known(const std::string& name) {
  for (const char* option : {"--headless", "--help", "-h", "--version", "--redirected",
                             "--fullscreen", "--mute", "--keep-picture"})
    if (name == option) return true;
  return false;
}

// Decides whether the following argument is consumed. A text option missing from this list would
// be stored empty without complaint, and its value would then be read as an argument of its own.
bool takes_value(const std::string& name) {
  return name == "--keys" || name == "--screenshot" || name == "--screen-text" ||
         name == "--tone-log" || name == "--wav" || name == "--scale" || name == "--printer" ||
         name == "--volume" || name == "--record" || name == "--replay" || name == "--replay-speed";
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error) {
  Options options;
  // The speed alone cannot show whether the option was given, because --replay-speed 1 equals the
  // default.
  bool speed_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (name == "--") {
      // The end of the options; the program takes no other arguments.
      if (i + 1 < args.size()) {
        *error = "unexpected argument '" + args[i + 1] + "' (see --help)";
        return std::nullopt;
      }
      break;
    }
    // The length test comes first, so an empty argument is refused before name[0] matters. It also
    // refuses a lone "-", which is accepted only as an option's value.
    if (name.size() < 2 || name[0] != '-') {
      *error = "unexpected argument '" + name + "' (see --help)";
      return std::nullopt;
    }
    std::string value;
    bool has_value = false;
    // Only names with two dashes are split, and at the first '=', so --printer=a=b gives the value
    // "a=b". -h=1 stays whole and ends up as unknown.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    if (takes_value(name) && !has_value) {
      if (i + 1 == args.size()) {
        *error = "option " + name + " needs a value";
        return std::nullopt;
      }
      // Taken as it stands, even with a leading dash: that is how "--keys -" works, and "--keys
      // --mute" names a file "--mute". Advancing i keeps the loop from reading the value again as
      // an option.
      value = args[++i];
      has_value = true;
    } else if (!takes_value(name) && has_value && known(name)) {
      *error = "option " + name + " takes no value";
      return std::nullopt;
    }

    if (name == "--headless") {
      options.headless = true;
    } else if (name == "--help" || name == "-h") {
      // Parsing goes on after this, so a bad option later in the line still wins over the help.
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--keys") {
      options.keys = value;
    } else if (name == "--screenshot") {
      options.screenshot = value;
    } else if (name == "--screen-text") {
      options.screen_text = value;
    } else if (name == "--tone-log") {
      options.tone_log = value;
    } else if (name == "--wav") {
      options.wav = value;
    } else if (name == "--redirected") {
      options.redirected = true;
    } else if (name == "--scale") {
      int scale = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
      // The end test refuses trailing characters: "2x" parses as 2 but stops one short. Empty text
      // and numbers too big for an int come back as an error in ec.
      if (ec != std::errc{} || end != value.data() + value.size() || scale < 1 || scale > 16) {
        *error = "--scale needs a whole number from 1 to 16";
        return std::nullopt;
      }
      options.scale = scale;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--mute") {
      options.mute = true;
    } else if (name == "--printer") {
      options.printer = value;
    } else if (name == "--volume") {
      int volume = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), volume);
      if (ec != std::errc{} || end != value.data() + value.size() || volume < 0 || volume > 100) {
        *error = "--volume needs a whole number from 0 to 100";
        return std::nullopt;
      }
      options.volume = volume;
    } else if (name == "--keep-picture") {
      options.keep_picture = true;
    } else if (name == "--record") {
      options.record = value;
    } else if (name == "--replay") {
      options.replay = value;
    } else if (name == "--replay-speed") {
      double speed = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), speed);
      // The comparisons are negated so that "nan", which from_chars accepts, is refused: every
      // comparison with it is false, and speed < 0.25 would let it pass.
      if (ec != std::errc{} || end != value.data() + value.size() || !(speed >= 0.25) ||
          !(speed <= 16)) {
        *error = "--replay-speed needs a number from 0.25 to 16";
        return std::nullopt;
      }
      options.replay_speed = speed;
      speed_given = true;
    } else {
      *error = "unknown option '" + args[i] + "' (see --help)";
      return std::nullopt;
    }
    // Catches "--keys=" as well as an empty next argument. The checks below depend on this: an
    // empty string in options means that the option was not given.
    if (value.empty() && has_value) {
      *error = "option " + name + " needs a value";
      return std::nullopt;
    }
  }
  // Checked after the loop so that order does not matter: --keys may come before --headless. The
  // printer is left out because it works with both machines.
  const bool headless_only = !options.keys.empty() || !options.screenshot.empty() ||
                             !options.screen_text.empty() || !options.tone_log.empty() ||
                             !options.wav.empty() || options.redirected;
  if (headless_only && !options.headless) {
    *error =
        "--keys, --screenshot, --screen-text, --tone-log, --wav and --redirected need --headless";
    return std::nullopt;
  }
  if (options.headless &&
      (options.scale != 0 || options.fullscreen || options.mute || options.volume != 100 ||
       options.keep_picture || !options.record.empty() || !options.replay.empty() || speed_given)) {
    *error =
        "--scale, --fullscreen, --mute, --volume, --keep-picture, --record, --replay and "
        "--replay-speed are for the window, not --headless";
    return std::nullopt;
  }
  // With --headless the speed has been refused above, so this concerns the window alone.
  if (speed_given && options.replay.empty()) {
    *error = "--replay-speed needs --replay";
    return std::nullopt;
  }
  if (!options.record.empty() && !options.replay.empty()) {
    *error = "--record and --replay cannot be combined (the replay's keys are its script)";
    return std::nullopt;
  }
  return options;
}

}  // namespace vl
