#include "platform/key_script/key_names.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/pc_codes.h"
#include "platform/pc_keyboard.h"

namespace vl {
namespace {

using namespace scan;

// How the recorder uses a name.
enum class Use : std::uint8_t {
  key,      // a key of its own
  handler,  // only in the keyboard handler's combinations
};

constexpr std::array<ModifierKey, 3> Modifiers{{
    {"Ctrl", Ctrl, &KeyModifiers::ctrl},
    {"Shift", LeftShift, &KeyModifiers::shift},
    {"Alt", Alt, &KeyModifiers::alt},
}};

struct Row {
  std::string_view name;
  std::uint8_t scan;
  bool extended;
  bool keypad = false;  // typed with Num Lock on
  Use use = Use::key;
};

// Besides these and the modifiers, F1 to F10, the letters and the digits are named by their labels.
constexpr std::array<Row, 36> Names{{
    {"Enter", Enter, false},
    {"Esc", Esc, false},
    {"Backspace", Backspace, false},
    {"Tab", Tab, false},
    {"Space", Space, false},
    {"Up", PadUp, true},
    {"Down", PadDown, true},
    {"Left", PadLeft, true},
    {"Right", PadRight, true},
    {"Home", PadHome, true},
    {"End", PadEnd, true},
    {"PgUp", PadPgUp, true},
    {"PgDn", PadPgDn, true},
    {"Ins", PadIns, true},
    {"Del", PadDel, true},
    {"F11", F11, false},
    {"F12", F12, false},
    {"NumLock", NumLock, false},
    {"Break", ScrollLock, true, false, Use::handler},
    {"PrtSc", PadStar, true, false, Use::handler},
    {"KP0", PadIns, false, true},
    {"KP1", PadEnd, false, true},
    {"KP2", PadDown, false, true},
    {"KP3", PadPgDn, false, true},
    {"KP4", PadLeft, false, true},
    {"KP5", PadFive, false, true},
    {"KP6", PadRight, false, true},
    {"KP7", PadHome, false, true},
    {"KP8", PadUp, false, true},
    {"KP9", PadPgUp, false, true},
    {"KP.", PadDel, false, true},
    {"KPEnter", Enter, true, true},
    {"KP+", PadPlus, false, true},
    {"KP-", PadMinus, false, true},
    {"KP*", PadStar, false, true},
    {"KP/", Slash, true, true},
}};

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool in_keypad_block(std::uint8_t code) {
  return code >= PadHome && code <= PadDel;
}
// The keypad's keys that Num Lock switches between a digit and a grey key's code.
bool keypad_digit(std::uint8_t code) {
  return in_keypad_block(code) && code != PadMinus && code != PadPlus;
}

// The main-block key that types `c` unshifted on the US layout, or 0.
std::uint8_t us_key_of(std::uint8_t c) {
  for (std::uint8_t code = 1; code <= F12; ++code)
    if (!in_keypad_block(code) && us_character(code, false) == c) return code;
  return 0;
}

}  // namespace

std::span<const ModifierKey> modifier_keys() {
  return Modifiers;
}

const ModifierKey* modifier_by_name(std::string_view name) {
  for (const ModifierKey& key : Modifiers)
    if (iequal(name, key.name)) return &key;
  return nullptr;
}

std::optional<NamedKey> key_by_name(std::string_view name) {
  if (const ModifierKey* key = modifier_by_name(name)) return NamedKey{key->scan};
  for (const Row& row : Names)
    if (iequal(name, row.name)) return NamedKey{row.scan, row.extended, row.keypad};
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (error == std::errc{} && end == name.data() + name.size() && number >= 1 && number <= 10)
      return NamedKey{static_cast<std::uint8_t>(F1 + number - 1)};
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return NamedKey{
        us_key_of(static_cast<std::uint8_t>(std::tolower(static_cast<unsigned char>(name[0]))))};
  return std::nullopt;
}

std::string key_name(const KeyEvent& event) {
  auto find = [](std::uint8_t code, bool extended, auto pick) -> std::string {
    for (const Row& row : Names)
      if (row.use == Use::key && row.scan == code && row.extended == extended && pick(row))
        return std::string(row.name);
    return "";
  };
  if (!event.extended && keypad_digit(event.scan)) {
    // Its own name with Num Lock on, else that of the grey key that does the same (keypad 5 has
    // none).
    if (event.mods.num_lock) return find(event.scan, false, [](const Row& r) { return r.keypad; });
    return find(event.scan, true, [](const Row&) { return true; });
  }
  if (std::string name = find(event.scan, event.extended, [](const Row&) { return true; });
      !name.empty())
    return name;
  if (event.extended) return "";
  if (event.scan >= F1 && event.scan <= F10) return "F" + std::to_string(event.scan - F1 + 1);
  const std::uint8_t c = us_character(event.scan, false);
  if (std::isalnum(c)) return std::string(1, static_cast<char>(std::toupper(c)));
  return "";
}

}  // namespace vl
