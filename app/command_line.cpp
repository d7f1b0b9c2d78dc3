#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/output/output_file.h"

namespace vl {

namespace {

// Which machine an option is for; the program's own (--help, --version) are for none.
enum class For { Window, Headless, Both, Program };

// One option: its name, the field of Options that it sets (whose type is the kind of its value:
// a switch, a text or a whole number in a range), the machine and its line in --help.
struct OptionRow {
  const char* name;
  const char* alias = nullptr;  // a second spelling, not listed in --help
  For machine = For::Program;
  const char* value = nullptr;  // the value's name in --help; none for a switch
  const char* help = "";        // each line after the first is indented under the first
  bool Options::*flag = nullptr;
  std::string Options::*text = nullptr;
  int Options::*whole = nullptr;
  int low = 0, high = 0;              // the whole number's range
  double Options::*number = nullptr;  // a number with a fraction, in the range below
  double number_low = 0, number_high = 0;
};

constexpr OptionRow flag(const char* name, For machine, bool Options::*field, const char* help) {
  return {.name = name, .machine = machine, .help = help, .flag = field};
}
constexpr OptionRow text(const char* name, const char* value, For machine,
                         std::string Options::*field, const char* help) {
  return {.name = name, .machine = machine, .value = value, .help = help, .text = field};
}
constexpr OptionRow whole(const char* name, const char* value, For machine, int Options::*field,
                          int low, int high, const char* help) {
  return {.name = name,
          .machine = machine,
          .value = value,
          .help = help,
          .whole = field,
          .low = low,
          .high = high};
}

constexpr OptionRow number(const char* name, const char* value, For machine, double Options::*field,
                           double low, double high, const char* help) {
  return {.name = name,
          .machine = machine,
          .value = value,
          .help = help,
          .number = field,
          .number_low = low,
          .number_high = high};
}

// In the order of --help; an option for both machines is listed with the window's.
constexpr OptionRow Rows[] = {
    whole("--scale", "N", For::Window, &Options::scale, 1, 16,
          "whole scale of the 640x480 picture (default: the largest\nthat fits)"),
    flag("--fullscreen", For::Window, &Options::fullscreen,
         "start in full screen (Alt+Enter toggles)"),
    flag("--mute", For::Window, &Options::mute, "no sound (the game keeps its pace)"),
    text("--printer", "FILE", For::Both, &Options::printer,
         "where the printer copy goes (Ctrl+PrtSc switches it)"),
    whole("--volume", "PERCENT", For::Window, &Options::volume, 0, 100,
          "loudness of the sound, 0 to 100 (default 100)"),
    flag("--keep-picture", For::Window, &Options::keep_picture,
         "after the end, keep the last picture until a key or close"),
    text("--record", "FILE", For::Window, &Options::record,
         "write the keys played, with their times, as a key script\n"
         "that --headless --keys FILE replays"),
    text("--replay", "FILE|-", For::Window, &Options::replay,
         "play a key script in the window in real time (Space holds\n"
         "and resumes; the player's keys do not reach the game)"),
    number("--replay-speed", "X", For::Window, &Options::replay_speed, 0.25, 16,
           "the replay's speed, 0.25 to 16 times real time (default 1)"),
    flag("--arrows-type-digits", For::Window, &Options::arrows_type_digits,
         "the arrow keys type 8, 4, 5, 6 (at the size prompt too,\n"
         "where Home and End still move the cursor)"),
    flag("--headless", For::Headless, &Options::headless, "run without a window"),
    text("--keys", "FILE|-", For::Headless, &Options::keys,
         "key script: type TEXT, key NAME, wait MS, idle, snap FILE"),
    text("--screenshot", "FILE", For::Headless, &Options::screenshot,
         "the last picture shown, as PNG"),
    text("--screen-text", "FILE", For::Headless, &Options::screen_text,
         "the 30 text rows, as UTF-8"),
    text("--tone-log", "FILE", For::Headless, &Options::tone_log,
         "one line per speaker change: 'T on D', 'T off', 'T bell'"),
    text("--wav", "FILE", For::Headless, &Options::wav, "the speaker, 48 kHz mono 16-bit"),
    flag("--redirected", For::Headless, &Options::redirected,
         "standard output counts as redirected to a file"),
    {.name = "--help", .alias = "-h", .help = "this text", .flag = &Options::help},
    flag("--version", For::Program, &Options::version, "the program's version"),
};

constexpr const char* UsageHead =
    "Usage: valounari [OPTION]...\n"
    "Walk the black stone over the board to the white stone, visiting every square\n"
    "once.\n"
    "Keys: 8 up, 5 down, 4 left, 6 right (main row or keypad with Num Lock).\n"
    "\n"
    "Window:\n";
constexpr const char* UsageWindowKeys =
    "Keys: Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock) breaks; Pause (Ctrl+Num Lock)\n"
    "      holds until the next key; Ctrl+PrtSc switches the printer copy; Alt+Enter\n"
    "      full screen; Ctrl+Alt+S saves the picture as PNG in the pictures folder.\n"
    "Keyboards without Pause, Scroll Lock or PrtSc:\n"
    "  Ctrl+Alt+B  Ctrl+Break      Ctrl+Alt+P  Pause      Ctrl+Alt+R  Ctrl+PrtSc\n"
    "\n"
    "Headless (no window, no sound card, a virtual clock):\n";
constexpr const char* UsageTail =
    "Option values go in the next argument or after '=' (--scale=2); '--' ends the\n"
    "options.\n"
    "\n"
    "Exit status:\n"
    "  0   any end of the game: won, lost, a break, a run-time error, window closed\n"
    "  2   a bad option or key script, or an output file that cannot be written\n"
    "  70  an internal failure, or the window's module missing from the installation\n";

// Where the help text starts in a line of --help.
constexpr std::size_t HelpColumn = 21;

// 0.25, 16: as short as it is exact, in the plain decimals an option's limits are written in.
// Through printf rather than std::to_chars, whose floating-point half would link the maths
// library into the program for its rounding mode.
std::string format_number(double number) {
  char text[48];
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    if (std::strtod(text, nullptr) == number) return text;
  }
  return text;
}

bool takes_value(const OptionRow& row) {
  return row.flag == nullptr;
}

const OptionRow* find_row(const std::string& name) {
  for (const OptionRow& row : Rows)
    if (name == row.name || (row.alias != nullptr && name == row.alias)) return &row;
  return nullptr;
}

// Whether the command line gave the option something other than its default.
bool given(const OptionRow& row, const Options& options) {
  static const Options defaults;
  if (row.flag != nullptr) return options.*row.flag != defaults.*row.flag;
  if (row.text != nullptr) return options.*row.text != defaults.*row.text;
  if (row.number != nullptr) return options.*row.number != defaults.*row.number;
  return options.*row.whole != defaults.*row.whole;
}

// "a, b and c needs"-style list of the names of the rows that `pick` chooses.
template <class Pick>
std::string names_of(Pick pick) {
  std::vector<const char*> names;
  for (const OptionRow& row : Rows)
    if (pick(row)) names.push_back(row.name);
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

bool headless_only(const OptionRow& row) {
  // --headless itself chooses the machine that the others need.
  return row.machine == For::Headless && row.flag != &Options::headless;
}
bool window_only(const OptionRow& row) {
  return row.machine == For::Window;
}

void add_help_lines(std::string* usage, bool (*listed)(For)) {
  for (const OptionRow& row : Rows) {
    if (!listed(row.machine)) continue;
    std::string line = std::string("  ") + row.name;
    if (row.value != nullptr) line += std::string(" ") + row.value;
    line.resize(std::max(line.size() + 1, HelpColumn), ' ');
    for (const char* c = row.help; *c != '\0'; ++c) {
      line += *c;
      if (*c == '\n') line.append(HelpColumn, ' ');
    }
    *usage += line + "\n";
  }
}

}  // namespace

std::string usage_text() {
  std::string usage = UsageHead;
  add_help_lines(&usage, [](For m) { return m == For::Window || m == For::Both; });
  usage += UsageWindowKeys;
  add_help_lines(&usage, [](For m) { return m == For::Headless; });
  usage += "\n";
  add_help_lines(&usage, [](For m) { return m == For::Program; });
  return usage + UsageTail;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error) {
  Options options;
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
    if (name.size() < 2 || name[0] != '-') {
      *error = "unexpected argument '" + name + "' (see --help)";
      return std::nullopt;
    }
    std::string value;
    bool has_value = false;
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    const OptionRow* row = find_row(name);
    if (row == nullptr) {
      *error = "unknown option '" + args[i] + "' (see --help)";
      return std::nullopt;
    }
    if (takes_value(*row) && !has_value) {
      if (i + 1 == args.size()) {
        *error = "option " + name + " needs a value";
        return std::nullopt;
      }
      value = args[++i];
      has_value = true;
    } else if (!takes_value(*row) && has_value) {
      *error = "option " + name + " takes no value";
      return std::nullopt;
    }

    if (row->flag != nullptr) {
      options.*row->flag = true;
    } else if (row->whole != nullptr) {
      int number = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (ec != std::errc{} || end != value.data() + value.size() || number < row->low ||
          number > row->high) {
        *error = name + " needs a whole number from " + std::to_string(row->low) + " to " +
                 std::to_string(row->high);
        return std::nullopt;
      }
      options.*row->whole = number;
    } else if (row->number != nullptr) {
      // Written as the help writes it: 0.25, not 2.5e-1, nan or inf. Read by strtod, which
      // for such digits reads what std::from_chars would (the program keeps the C locale's
      // point): from_chars for a double would link the maths library in for its rounding mode.
      const bool plain = value.find_first_not_of("0123456789.") == std::string::npos;
      char* end = nullptr;
      errno = 0;
      const double number = plain ? std::strtod(value.c_str(), &end) : 0.0;
      if (!plain || value.empty() || errno == ERANGE || end != value.c_str() + value.size() ||
          !(number >= row->number_low) || !(number <= row->number_high)) {
        *error = name + " needs a number from " + format_number(row->number_low) + " to " +
                 format_number(row->number_high);
        return std::nullopt;
      }
      options.*row->number = number;
    } else if (value.empty()) {
      *error = "option " + name + " needs a value";
      return std::nullopt;
    } else {
      options.*row->text = value;
    }
  }
  auto given_if = [&options](bool (*pick)(const OptionRow&)) {
    for (const OptionRow& row : Rows)
      if (pick(row) && given(row, options)) return true;
    return false;
  };
  if (!options.headless && given_if(headless_only)) {
    *error = names_of(headless_only) + " need --headless";
    return std::nullopt;
  }
  if (options.headless && given_if(window_only)) {
    *error = names_of(window_only) + " are for the window, not --headless";
    return std::nullopt;
  }
  // Two files that are one: the program would write over the key script it reads, keep one
  // output of two, or empty the printer's history.
  std::vector<const OptionRow*> files;
  for (const OptionRow& row : Rows) {
    if (row.text == nullptr || row.value == nullptr ||
        std::string_view(row.value).rfind("FILE", 0) != 0)
      continue;
    const std::string& path = options.*row.text;
    if (path.empty() || path == "-") continue;
    for (const OptionRow* earlier : files) {
      if (!same_output_file(options.*earlier->text, path)) continue;
      *error =
          std::string(earlier->name) + " and " + row.name + " name the same file (" + path + ")";
      return std::nullopt;
    }
    files.push_back(&row);
  }
  if (options.replay.empty() && options.replay_speed != Options{}.replay_speed) {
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
