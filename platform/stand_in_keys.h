// Keys that stand in for the game's own: the arrows (when the player asks for it) and a
// gamepad's buttons become the keys the game reads, 8 4 5 6 on the main row, Enter, Backspace
// and Space, so that they reach the game, and a recording, exactly as typed keys would.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine.h"

namespace vl {

// What a gamepad's control or a turned arrow stands for.
enum class StandIn : std::uint8_t { up, left, down, right, enter, backspace, space };

// The event of the main-row key (or Enter, Backspace, Space) that `key` stands for, going down
// or up, with `mods` held (Shift left out, so that a digit stays a digit).
KeyEvent stand_in_event(StandIn key, bool down, KeyModifiers mods = {});

// The arrow that `event` is: a grey arrow key, or the keypad's with Num Lock off.
std::optional<StandIn> arrow_of(const KeyEvent& event);

// With the arrows typing digits: an arrow key's event as 8 (up), 4 (left), 5 (down) or 6
// (right); any other event as it is.
KeyEvent arrow_as_digit(const KeyEvent& event);

}  // namespace vl
