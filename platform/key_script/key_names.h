// The names of the keys in key scripts, one table for both ways: the script's reader turns a
// name into the key, the recorder turns a key into its name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace vl {

// A key as a name gives it: its make code, the E0 prefix, and Num Lock on for the keypad's keys.
struct NamedKey {
  std::uint8_t scan = 0;
  bool extended = false;
  bool keypad = false;
};

// Ctrl, Shift and Alt: held around a key, they go down in this order and up in the reverse, and
// a script writes them before the key's name in this order ("Ctrl+Shift+Alt+X").
struct ModifierKey {
  std::string_view name;
  std::uint8_t scan;
  bool KeyModifiers::*held;
};
std::span<const ModifierKey> modifier_keys();
// The modifier that `name` names, in any case, or null.
const ModifierKey* modifier_by_name(std::string_view name);

// The key that `name` names (the table's names, F1 to F12, a letter or a digit), in any case;
// nothing for a name the scripts do not know.
std::optional<NamedKey> key_by_name(std::string_view name);

// The name under which the reader gives back the key of `event` to the same effect, without its
// modifiers, or empty. The modifiers are not named alone (they go before a key's name), nor are
// Break and PrtSc (they are written only as the keyboard handler's combinations).
std::string key_name(const KeyEvent& event);

}  // namespace vl
