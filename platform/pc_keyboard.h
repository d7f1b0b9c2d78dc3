// The PC keyboard services' usual key handling: a key going down becomes a type-ahead entry.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/key_queue.h"
#include "platform/machine.h"

namespace vl {

// The (character code, scan code) pair that the PC keyboard services put into the type-ahead
// queue for `event`, or nothing (key releases, modifier and lock keys, keys without a code).
// A `layout_char` of 0..255 replaces the US character of a plain or shifted key.
std::optional<KeyPair> translate_key(const KeyEvent& event);

// The character that the main-block key `scan` types on a US keyboard, with or without Shift
// (Caps Lock off), Enter, Tab, Backspace and Esc included; 0 when the key types none.
std::uint8_t us_character(std::uint8_t scan, bool shift);

}  // namespace vl
