/*
 * Turns the text of a key script into a list of items, one line at a time. A typed text is
 * unescaped and each of its bytes looked up as a chord; a named key is parsed into a chord as
 * well, and both kinds of chord are then spelled out as key events in one place. Waits, idles and
 * snaps become items directly. Every item keeps its line number, and the first mistake throws with
 * that number, so a caller gets either the whole script or none of it.
 */
#include "platform/headless/key_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "platform/pc_keyboard.h"

namespace vl {
namespace {

constexpr std::uint8_t ScanEsc = 0x01, ScanBackspace = 0x0E, ScanTab = 0x0F, ScanEnter = 0x1C;
constexpr std::uint8_t ScanCtrl = 0x1D, ScanShift = 0x2A, ScanAlt = 0x38, ScanSpace = 0x39;
constexpr std::uint8_t ScanPrtSc = 0x37, ScanNumLock = 0x45, ScanBreak = 0x46;
// F12's code, the last one that us_chords() asks the US layout about.
constexpr std::uint8_t HighestScan = 0x58;

// Several keys share a scan code and differ only in `extended`: Up and KP8 are both 0x48, PrtSc
// and KP* both 0x37.
struct NamedKey {
  std::string_view name;
  std::uint8_t scan;
  bool extended;
  bool keypad = false;  // typed with Num Lock on
};

// Looked up without regard to case. F1 to F10 are missing because parse_chord() computes their
// codes; F11 and F12 do not follow on from F10 (0x44), so they stand here.
constexpr std::array<NamedKey, 39> NamedKeys{{
    {"Shift", ScanShift, false},
    {"Ctrl", ScanCtrl, false},
    {"Alt", ScanAlt, false},
    {"Enter", ScanEnter, false},
    {"Esc", ScanEsc, false},
    {"Backspace", ScanBackspace, false},
    {"Tab", ScanTab, false},
    {"Space", ScanSpace, false},
    {"Up", 0x48, true},
    {"Down", 0x50, true},
    {"Left", 0x4B, true},
    {"Right", 0x4D, true},
    {"Home", 0x47, true},
    {"End", 0x4F, true},
    {"PgUp", 0x49, true},
    {"PgDn", 0x51, true},
    {"Ins", 0x52, true},
    {"Del", 0x53, true},
    {"F11", 0x57, false},
    {"F12", 0x58, false},
    {"NumLock", ScanNumLock, false},
    {"Break", ScanBreak, true},
    {"PrtSc", ScanPrtSc, true},
    {"KP0", 0x52, false, true},
    {"KP1", 0x4F, false, true},
    {"KP2", 0x50, false, true},
    {"KP3", 0x51, false, true},
    {"KP4", 0x4B, false, true},
    {"KP5", 0x4C, false, true},
    {"KP6", 0x4D, false, true},
    {"KP7", 0x47, false, true},
    {"KP8", 0x48, false, true},
    {"KP9", 0x49, false, true},
    {"KP.", 0x53, false, true},
    {"KPEnter", ScanEnter, true, true},
    {"KP+", 0x4E, false, true},
    {"KP-", 0x4A, false, true},
    {"KP*", ScanPrtSc, false, true},
    {"KP/", 0x35, true, true},
}};

[[noreturn]] void fail(int line, const std::string& message) {
  throw KeyScriptError("line " + std::to_string(line) + ": " + message);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The '\r' is dropped at the end only, for scripts with CR LF line ends.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7F can
    // be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A key press before it is spelled out as events. When no US key types the wanted byte, `scan` is
// 0 and `layout_char` holds the byte; otherwise `layout_char` stays -1.
struct Chord {
  std::uint8_t scan = 0;
  bool extended = false;
  KeyModifiers mods;
  int layout_char = -1;
};

// One chord becomes modifiers down, the key down and up, modifiers up, each event carrying the
// modifier state it leaves.
ScriptItem press_item(const Chord& chord, int line) {
  ScriptItem item;
  item.kind = ScriptItem::Kind::press;
  item.line = line;
  KeyModifiers state;
  // Num Lock is only a state that every event carries; no press of the Num Lock key is added for
  // it.
  state.num_lock = chord.mods.num_lock;
  auto add = [&](std::uint8_t scan, bool extended, bool down, int layout_char = -1) {
    item.keys.push_back(KeyEvent{scan, extended, down, state, layout_char});
  };
  const std::array<std::pair<bool KeyModifiers::*, std::uint8_t>, 3> modifiers{
      {{&KeyModifiers::ctrl, ScanCtrl},
       {&KeyModifiers::shift, ScanShift},
       {&KeyModifiers::alt, ScanAlt}}};
  // The flag is set before the event is added, so a modifier's own press already shows it as held.
  // Ctrl+Shift+X gives Ctrl down, Shift down, X down, X up, Shift up, Ctrl up; the release loop
  // below walks the same table backwards and clears each flag first.
  for (auto [flag, scan] : modifiers) {
    if (chord.mods.*flag) {
      state.*flag = true;
      add(scan, false, true);
    }
  }
  add(chord.scan, chord.extended, true, chord.layout_char);
  add(chord.scan, chord.extended, false, chord.layout_char);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    if (chord.mods.*(it->first)) {
      state.*(it->first) = false;
      add(it->second, false, false);
    }
  }
  // Break and Pause are taken by the keyboard handler, and Num Lock, Shift, Ctrl and Alt alone
  // type nothing: none of them needs room in the type-ahead queue.
  const bool takes_no_room = (chord.scan == ScanBreak && chord.mods.ctrl) ||
                             chord.scan == ScanNumLock || chord.scan == ScanShift ||
                             chord.scan == ScanCtrl || chord.scan == ScanAlt;
  // Scan 0x46 is exempt only together with Ctrl; without it the press counts as needing room.
  item.needs_room = !takes_no_room;
  return item;
}

// For each byte, the first key that types it on the US layout, by rising scan code and unshifted
// before shifted; the keypad is left to the main block. Made once: scripts type many bytes.
const std::array<std::optional<Chord>, 256>& us_chords() {
  static const std::array<std::optional<Chord>, 256> chords = [] {
    std::array<std::optional<Chord>, 256> found;
    for (std::uint8_t scan = 1; scan <= HighestScan; ++scan) {
      if (scan >= 0x47 && scan <= 0x53) continue;
      for (bool shift : {false, true}) {
        std::optional<Chord>& entry = found[us_character(scan, shift)];
        if (entry) continue;
        entry.emplace();
        entry->scan = scan;
        entry->mods.shift = shift;
      }
    }
    return found;
  }();
  return chords;
}

// The key that types `byte` on the US layout, or a key of the player's layout for the rest.
Chord chord_for_byte(std::uint8_t byte) {
  Chord chord;
  switch (byte) {
    case '\r':
      chord.scan = ScanEnter;
      return chord;
    case '\t':
      chord.scan = ScanTab;
      return chord;
    case 0x1B:
      chord.scan = ScanEsc;
      return chord;
    case '\b':
      chord.scan = ScanBackspace;
      return chord;
    default:
      break;
  }
  const auto& us = us_chords();
  if (us[byte]) return *us[byte];
  // Byte 3 gives 'a' + 3 - 1 = 'c', so it is typed as Ctrl with C. The letter's chord is copied
  // before Ctrl is added, which leaves the shared table as it was.
  if (byte >= 1 && byte <= 26 && us['a' + byte - 1]) {  // Ctrl with a letter
    chord = *us['a' + byte - 1];
    chord.mods.ctrl = true;
    return chord;
  }
  chord.scan = 0;
  chord.layout_char = byte;
  return chord;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::string unescape(std::string_view text, int line) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; the test keeps the switch from reading past
    // the end.
    if (++i == text.size()) fail(line, "'\\' at the end of the text");
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 'b':
        out += '\b';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        // The bounds are tested before each digit is read, so a text cut short fails like a wrong
        // digit. \x23 gives 2 * 16 + 3 = 35, which is '#'; the loop's own step then passes the
        // second digit.
        auto high = i + 1 < text.size() ? hex_digit(text[i + 1]) : std::nullopt;
        auto low = i + 2 < text.size() ? hex_digit(text[i + 2]) : std::nullopt;
        if (!high || !low) fail(line, "\\x needs two hexadecimal digits");
        out += static_cast<char>(*high * 16 + *low);
        i += 2;
        break;
      }
      default:
        fail(line, std::string("unknown escape '\\") + text[i] + "'");
    }
  }
  return out;
}

Chord parse_chord(std::string_view written, int line) {
  Chord chord;
  std::string_view name = written;
  // Takes modifiers off the front, in any order, while something follows the '+'. "Ctrl+KP+" loses
  // "Ctrl+" and leaves "KP+", whose '+' is its last character; an unknown prefix stays in the name
  // and fails the lookup below.
  for (;;) {
    auto plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;  // "KP+" stays whole
    std::string_view prefix = name.substr(0, plus);
    if (iequal(prefix, "Ctrl")) {
      chord.mods.ctrl = true;
    } else if (iequal(prefix, "Shift")) {
      chord.mods.shift = true;
    } else if (iequal(prefix, "Alt")) {
      chord.mods.alt = true;
    } else {
      break;
    }
    name.remove_prefix(plus + 1);
  }
  if (name.empty()) fail(line, "missing key name");
  for (const NamedKey& key : NamedKeys) {
    if (iequal(name, key.name)) {
      chord.scan = key.scan;
      chord.extended = key.extended;
      chord.mods.num_lock = key.keypad;
      return chord;
    }
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    // The number must reach the end of the name, so "F1x" is refused. F1 becomes 0x3B and F10
    // 0x44.
    if (error == std::errc{} && end == name.data() + name.size() && number >= 1 && number <= 10) {
      chord.scan = static_cast<std::uint8_t>(0x3A + number);
      return chord;
    }
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    // Lower case first, and only the scan code is taken: "A" and "a" name the same key, and Shift
    // has to be written out.
    const auto lower = static_cast<std::uint8_t>(std::tolower(static_cast<unsigned char>(name[0])));
    Chord base = chord_for_byte(lower);
    chord.scan = base.scan;
    return chord;
  }
  fail(line, "unknown key '" + std::string(written) + "'");
}

}  // namespace

KeyScript parse_key_script(std::string_view text) {
  KeyScript script;
  int line_number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the numbers in messages match the script.
    ++line_number;
    auto newline = text.find('\n');
    std::string_view raw = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    auto space = line.find_first_of(" \t");
    std::string_view command = line.substr(0, space);
    std::string_view argument =
        space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    if (command != "type") {
      // Outside `type` a '#' starts a comment wherever it stands: "snap a#b" names the file "a".
      if (auto hash = argument.find('#'); hash != std::string_view::npos)
        argument = argument.substr(0, hash);
      argument = trim(argument);
    } else {
      // Only the one blank after the command separates; the rest, blanks included, is typed,
      // up to a '#' that follows a blank, which starts a comment (\x23 types that '#').
      argument = raw.substr(raw.find_first_not_of(" \t") + command.size());
      if (!argument.empty()) argument.remove_prefix(1);
      // Starts at 1 because the test looks at the character before: "type #1" types "#1", and
      // "type a#b" is typed whole.
      for (std::size_t i = 1; i < argument.size(); ++i) {
        if (argument[i] == '#' && (argument[i - 1] == ' ' || argument[i - 1] == '\t')) {
          // For "type a #b" this leaves "a ", and the blanks before the comment go as well.
          // Without a comment, blanks at the end of the line are typed.
          argument = argument.substr(0, i);
          while (!argument.empty() && (argument.back() == ' ' || argument.back() == '\t'))
            argument.remove_suffix(1);
          break;
        }
      }
      while (!argument.empty() && argument.back() == '\r') argument.remove_suffix(1);
    }

    if (command == "type") {
      if (argument.empty()) fail(line_number, "type needs a text");
      // Escapes are resolved only after the comment is cut off. Each byte becomes an item of its
      // own, so "AB" presses and releases Shift twice.
      for (char byte : unescape(argument, line_number))
        script.items.push_back(
            press_item(chord_for_byte(static_cast<std::uint8_t>(byte)), line_number));
    } else if (command == "key") {
      if (argument.empty()) fail(line_number, "key needs a key name");
      script.items.push_back(press_item(parse_chord(argument, line_number), line_number));
    } else if (command == "wait") {
      long long ms = 0;
      auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), ms);
      // from_chars stops at the first character that is no digit, so the end is compared to refuse
      // "5s" or "1.5". A minus sign does parse, and the range test refuses it. The upper limit is
      // one day.
      if (argument.empty() || error != std::errc{} || end != argument.data() + argument.size() ||
          ms < 0 || ms > 86'400'000)
        fail(line_number, "wait needs a whole number of milliseconds from 0 to 86400000");
      ScriptItem item;
      item.kind = ScriptItem::Kind::wait;
      item.line = line_number;
      item.wait = nearest_machine_time(std::chrono::milliseconds{ms});
      script.items.push_back(item);
    } else if (command == "idle") {
      if (!argument.empty()) fail(line_number, "idle takes no argument");
      ScriptItem item;
      item.kind = ScriptItem::Kind::idle;
      item.line = line_number;
      script.items.push_back(item);
    } else if (command == "snap") {
      if (argument.empty()) fail(line_number, "snap needs a file name");
      ScriptItem item;
      item.kind = ScriptItem::Kind::snap;
      item.line = line_number;
      // A copy, as the argument only points into the caller's text. Blanks inside the name are
      // kept, since only the first blank of the line splits it.
      item.file = std::string(argument);
      script.items.push_back(item);
    } else {
      fail(line_number, "unknown command '" + std::string(command) + "'");
    }
  }
  return script;
}

}  // namespace vl
