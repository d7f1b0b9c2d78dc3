// What every host's key reader (the window's SDL events, the page's browser events) does alike
// in turning host keys into PC keys; each reader keeps only its table of host positions.
//
// Keys the PC has and many keyboards lack:
//   Ctrl+Pause (Ctrl+Break) and Ctrl+Scroll Lock   break      substitute Ctrl+Alt+B
//   Pause alone, or Ctrl+Num Lock                  pause      substitute Ctrl+Alt+P
//   Ctrl+Print Screen                              printer    substitute Ctrl+Alt+R
// Break, Pause and the substitutes send their press and release at once, as the Pause/Break key
// of a PC keyboard does, so letting go of them never counts as a further key.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine.h"

namespace vl {

// A key for the machine: the event for the keyboard handler and whether, if the handler does not
// swallow it, it may go on to the key queue (not when it typed a character the PC lacks).
struct PcKey {
  KeyEvent event;
  bool to_queue = true;
};

// A PC key's position: its set-1 make code and whether it comes with the E0 prefix.
struct PcScan {
  std::uint8_t scan = 0;
  bool extended = false;
};

// The host keys that may be sent whole: the Pause key, and the letters of the substitutes.
enum class WholeKeyCandidate { other, pause, letter_b, letter_p, letter_r };

// The PC key that a host key going down with `mods` held is sent as, whole (its modifiers
// included), or nothing when it is an ordinary key. A reader that sees AltGr typing passes
// `other` for the letters: AltGr+B is a character, not a substitute.
std::optional<KeyEvent> whole_press(WholeKeyCandidate key, KeyModifiers mods);

// Appends the press of `key` and its release: a whole key, or a character without a position
// (composed, pasted, an input method), as the PC's Alt+keypad entry gives it.
void append_press_and_release(KeyEvent key, std::vector<PcKey>& out);

// The Num Lock state that the PC must see for a keypad key that typed `typed` on the host (0:
// nothing): the host's own Num Lock decided between a digit and a cursor key, and Shift turns
// one into the other.
bool keypad_num_lock(char32_t typed, bool shift);

}  // namespace vl
