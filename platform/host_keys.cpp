/*
 * Picks the host combinations that go out as one complete PC key, expands a key into its down and
 * up events, and derives Num Lock from what a keypad key typed, keeping no state.
 */
#include "platform/host_keys.h"

#include "platform/pc_codes.h"

namespace vl {

std::optional<KeyEvent> whole_press(WholeKeyCandidate key, KeyModifiers mods) {
  using enum WholeKeyCandidate;
  if (key == pause) {
    if (mods.ctrl) return KeyEvent{scan::ScrollLock, true, true, mods};  // Ctrl+Break
    // The Pause key sends what Ctrl+Num Lock sends.
    mods.ctrl = true;
    return KeyEvent{scan::NumLock, false, true, mods};
  }
  if (!mods.ctrl || !mods.alt || key == other) return std::nullopt;
  // Alt only marks the substitute, so Ctrl+Alt+B goes out as plain Ctrl+Break.
  mods.alt = false;
  switch (key) {
    case letter_b:
      return KeyEvent{scan::ScrollLock, true, true, mods};
    case letter_p:
      return KeyEvent{scan::NumLock, false, true, mods};
    case letter_r:
      return KeyEvent{scan::PadStar, true, true, mods};
    default:
      return std::nullopt;
  }
}

void append_press_and_release(KeyEvent key, std::vector<PcKey>& out) {
  key.down = true;
  out.push_back({key});
  key.down = false;
  out.push_back({key});
}

bool keypad_num_lock(char32_t typed, bool shift) {
  const bool digit = (typed >= U'0' && typed <= U'9') || typed == U'.' || typed == U',';
  // '7' without Shift means on; '7' with Shift means off, as does a cursor key without Shift.
  return digit != shift;
}

}  // namespace vl
