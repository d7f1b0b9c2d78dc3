/*
 * Two steps meet in StandIn: arrow_of recognises an arrow's scan code, and stand_in_event builds
 * the key event that a StandIn stands for. arrow_as_digit chains them, carrying over the press or
 * release and the modifiers.
 */
#include "platform/stand_in_keys.h"

#include "platform/pc_codes.h"

namespace vl {

KeyEvent stand_in_event(StandIn key, bool down, KeyModifiers mods) {
  // Main-row make codes: 1 is 0x02, so digit d is d + 1.
  constexpr std::uint8_t Digit4 = 0x05, Digit5 = 0x06, Digit6 = 0x07, Digit8 = 0x09;
  std::uint8_t code = 0;
  switch (key) {
    case StandIn::up:
      code = Digit8;
      break;
    case StandIn::left:
      code = Digit4;
      break;
    case StandIn::down:
      code = Digit5;
      break;
    case StandIn::right:
      code = Digit6;
      break;
    case StandIn::enter:
      code = scan::Enter;
      break;
    case StandIn::backspace:
      code = scan::Backspace;
      break;
    case StandIn::space:
      code = scan::Space;
      break;
  }
  // mods is a by-value copy, so the event it was taken from keeps its Shift.
  mods.shift = false;
  return KeyEvent{code, false, down, mods, -1};
}

std::optional<StandIn> arrow_of(const KeyEvent& event) {
  // Keypad and grey arrows share scan codes and differ in the extended flag, so a grey arrow
  // passes even with Num Lock on.
  if (!event.extended && event.mods.num_lock) return std::nullopt;  // the keypad's digits
  switch (event.scan) {
    case scan::PadUp:
      return StandIn::up;
    case scan::PadLeft:
      return StandIn::left;
    case scan::PadDown:
      return StandIn::down;
    case scan::PadRight:
      return StandIn::right;
    default:
      return std::nullopt;
  }
}

KeyEvent arrow_as_digit(const KeyEvent& event) {
  const std::optional<StandIn> arrow = arrow_of(event);
  return arrow ? stand_in_event(*arrow, event.down, event.mods) : event;
}

}  // namespace vl
