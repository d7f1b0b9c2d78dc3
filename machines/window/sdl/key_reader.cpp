/*
 * Turns SDL's key and text events into PC key events carrying a set-1 scan code, modifiers and a
 * code page 437 character. A press that may type something is parked in held_ until on_text()
 * gives its character; a new key event, most other events or the caller's flush() send it without
 * one. Releases and modifier keys go out at once. Host shortcuts and whole keys such as Break are
 * answered in on_key(), which notes them in swallowed_ and drop_text_ so that neither their
 * release nor their text follows. Since this state runs from event to event, events must arrive in
 * SDL's own order.
 */
#include "machines/window/sdl/key_reader.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_codes.h"
#include "platform/utf8.h"

namespace vl {
namespace {

// Each KMOD_ mask covers the left and the right key, so Right Alt counts as Alt here. on_text()
// undoes that when AltGr has typed a character.
KeyModifiers modifiers(Uint16 mod) {
  KeyModifiers m;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  m.caps_lock = (mod & KMOD_CAPS) != 0;
  return m;
}

// These keys type no text, so on_key() sends their presses at once instead of waiting for a text
// event.
bool is_modifier(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// SDL numbers the keypad digits 1 to 9 and then 0, so the range takes in all ten. These keys are a
// digit or a cursor key by Num Lock, which on_text() and flush() settle from the text that came or
// failed to come.
bool is_keypad_cursor(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) || code == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

std::optional<PcScan> pc_scan(SDL_Scancode code) {
  using namespace scan;
  // Letters and digits run in SDL's (USB) order, not in the PC's.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return PcScan{Letters[static_cast<std::size_t>(code - SDL_SCANCODE_A)]};
  // Both SDL and the PC put 0 after 9, so one offset serves the row: SDL_SCANCODE_5 gives Key1 + 4
  // and SDL_SCANCODE_0 gives Key1 + 9.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
    return PcScan{static_cast<std::uint8_t>(Key1 + (code - SDL_SCANCODE_1))};
  // F11 and F12 are left to the table, as their PC codes do not follow on from F10's.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
    return PcScan{static_cast<std::uint8_t>(F1 + (code - SDL_SCANCODE_F1))};

  struct Entry {
    SDL_Scancode sdl;
    PcScan pc;
  };
  // The second value marks the E0 prefix, the one thing that tells keys with the same code apart:
  // Home and keypad 7 are both PadHome, but only Home has it.
  static constexpr Entry Others[] = {
      {SDL_SCANCODE_RETURN, {Enter}},
      {SDL_SCANCODE_ESCAPE, {Esc}},
      {SDL_SCANCODE_BACKSPACE, {Backspace}},
      {SDL_SCANCODE_TAB, {Tab}},
      {SDL_SCANCODE_SPACE, {Space}},
      {SDL_SCANCODE_MINUS, {Minus}},
      {SDL_SCANCODE_EQUALS, {Equals}},
      {SDL_SCANCODE_LEFTBRACKET, {LeftBracket}},
      {SDL_SCANCODE_RIGHTBRACKET, {RightBracket}},
      {SDL_SCANCODE_BACKSLASH, {Backslash}},
      {SDL_SCANCODE_NONUSHASH, {Backslash}},
      {SDL_SCANCODE_SEMICOLON, {Semicolon}},
      {SDL_SCANCODE_APOSTROPHE, {Apostrophe}},
      {SDL_SCANCODE_GRAVE, {Grave}},
      {SDL_SCANCODE_COMMA, {Comma}},
      {SDL_SCANCODE_PERIOD, {Period}},
      {SDL_SCANCODE_SLASH, {Slash}},
      {SDL_SCANCODE_NONUSBACKSLASH, {Extra102}},
      {SDL_SCANCODE_CAPSLOCK, {CapsLock}},
      {SDL_SCANCODE_F11, {F11}},
      {SDL_SCANCODE_F12, {F12}},
      {SDL_SCANCODE_PRINTSCREEN, {PadStar, true}},
      {SDL_SCANCODE_SCROLLLOCK, {ScrollLock}},
      {SDL_SCANCODE_INSERT, {PadIns, true}},
      {SDL_SCANCODE_HOME, {PadHome, true}},
      {SDL_SCANCODE_PAGEUP, {PadPgUp, true}},
      {SDL_SCANCODE_DELETE, {PadDel, true}},
      {SDL_SCANCODE_END, {PadEnd, true}},
      {SDL_SCANCODE_PAGEDOWN, {PadPgDn, true}},
      {SDL_SCANCODE_RIGHT, {PadRight, true}},
      {SDL_SCANCODE_LEFT, {PadLeft, true}},
      {SDL_SCANCODE_DOWN, {PadDown, true}},
      {SDL_SCANCODE_UP, {PadUp, true}},
      {SDL_SCANCODE_NUMLOCKCLEAR, {NumLock}},
      {SDL_SCANCODE_KP_DIVIDE, {Slash, true}},
      {SDL_SCANCODE_KP_MULTIPLY, {PadStar}},
      {SDL_SCANCODE_KP_MINUS, {PadMinus}},
      {SDL_SCANCODE_KP_PLUS, {PadPlus}},
      {SDL_SCANCODE_KP_ENTER, {Enter, true}},
      {SDL_SCANCODE_KP_1, {PadEnd}},
      {SDL_SCANCODE_KP_2, {PadDown}},
      {SDL_SCANCODE_KP_3, {PadPgDn}},
      {SDL_SCANCODE_KP_4, {PadLeft}},
      {SDL_SCANCODE_KP_5, {PadFive}},
      {SDL_SCANCODE_KP_6, {PadRight}},
      {SDL_SCANCODE_KP_7, {PadHome}},
      {SDL_SCANCODE_KP_8, {PadUp}},
      {SDL_SCANCODE_KP_9, {PadPgUp}},
      {SDL_SCANCODE_KP_0, {PadIns}},
      {SDL_SCANCODE_KP_PERIOD, {PadDel}},
      {SDL_SCANCODE_LCTRL, {Ctrl}},
      {SDL_SCANCODE_RCTRL, {Ctrl, true}},
      {SDL_SCANCODE_LSHIFT, {LeftShift}},
      {SDL_SCANCODE_RSHIFT, {RightShift}},
      {SDL_SCANCODE_LALT, {Alt}},
      {SDL_SCANCODE_RALT, {Alt, true}},
      {SDL_SCANCODE_LGUI, {LeftGui, true}},
      {SDL_SCANCODE_RGUI, {RightGui, true}},
      {SDL_SCANCODE_APPLICATION, {Menu, true}},
  };
  for (const Entry& e : Others)
    if (e.sdl == code) return e.pc;
  return std::nullopt;
}

void KeyReader::on_event(const SDL_Event& event, std::vector<PcKey>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      on_key(event.key, out);
      break;
    case SDL_TEXTINPUT:
      on_text(event.text.text, out);
      break;
    case SDL_TEXTEDITING:
      break;
    default:
      flush(out);
      break;
  }
}

void KeyReader::flush(std::vector<PcKey>& out) {
  if (held_) {
    KeyEvent e = *held_;
    // No text: on the keypad that means Num Lock is off as far as the host is concerned.
    if (held_is_keypad_) e.mods.num_lock = keypad_num_lock(0, e.mods.shift);
    out.push_back({e});
    held_.reset();
  }
  // Cleared even when no key was held: text that comes after this point no longer belongs to a
  // swallowed press.
  drop_text_ = false;
}

bool KeyReader::take_fullscreen_toggle() {
  // Reading clears the flag, so two presses between two calls count as one.
  return std::exchange(fullscreen_toggle_, false);
}

bool KeyReader::take_screenshot_request() {
  return std::exchange(screenshot_, false);
}

void KeyReader::on_key(const SDL_KeyboardEvent& key, std::vector<PcKey>& out) {
  // The key before goes out first, which keeps the order and frees held_ for this one. It also
  // clears drop_text_, so the mark must be set after this call.
  flush(out);
  const SDL_Scancode code = key.keysym.scancode;
  const bool down = key.type == SDL_KEYDOWN;
  KeyModifiers mods = modifiers(key.keysym.mod);

  if (!down) {
    // Matched by scan code alone, so the release is dropped even if Alt or Ctrl came up first.
    // Erasing the entry lets the key's next press and release through.
    auto it = std::find(swallowed_.begin(), swallowed_.end(), code);
    if (it != swallowed_.end()) {
      swallowed_.erase(it);
      return;
    }
  }
  auto swallow = [&] {
    // Auto-repeat swallows the same key many times but releases it once. A second entry would stay
    // behind and eat the release of a later, ordinary press.
    if (std::find(swallowed_.begin(), swallowed_.end(), code) == swallowed_.end())
      swallowed_.push_back(code);
    drop_text_ = true;
  };

  if (down && code == SDL_SCANCODE_RETURN && mods.alt) {
    // Repeats are swallowed but not counted, or holding the keys would switch the mode back and
    // forth.
    if (key.repeat == 0) fullscreen_toggle_ = true;
    swallow();
    return;
  }
  if (down && code == SDL_SCANCODE_S && mods.ctrl && mods.alt) {
    if (key.repeat == 0) screenshot_ = true;
    swallow();
    return;
  }

  // Break, pause and printer, from the keys the PC has and from their substitutes.
  WholeKeyCandidate candidate = WholeKeyCandidate::other;
  if (code == SDL_SCANCODE_PAUSE) candidate = WholeKeyCandidate::pause;
  if (code == SDL_SCANCODE_B) candidate = WholeKeyCandidate::letter_b;
  if (code == SDL_SCANCODE_P) candidate = WholeKeyCandidate::letter_p;
  if (code == SDL_SCANCODE_R) candidate = WholeKeyCandidate::letter_r;
  if (const std::optional<KeyEvent> whole = whole_press(candidate, mods)) {
    if (down) {
      swallow();
      // Press and release go out together, once for each time the key is held down; repeats and
      // the real release add nothing.
      if (key.repeat == 0) append_press_and_release(*whole, out);
    }
    return;
  }

  const std::optional<PcScan> pc = pc_scan(code);
  if (!pc) {
    // Without the mark, on_text() would take this key's text for composed input and send it as a
    // key with no position.
    if (down) drop_text_ = true;
    return;
  }
  KeyEvent event{pc->scan, pc->extended, down, mods};
  if (!down || is_modifier(code)) {
    out.push_back({event});
    return;
  }
  held_ = event;
  held_is_keypad_ = is_keypad_cursor(code);
  // The raw bits are kept because KeyModifiers no longer tells Left Alt from Right Alt.
  held_mod_ = key.keysym.mod;
}

void KeyReader::on_text(const char* utf8, std::vector<PcKey>& out) {
  const char32_t cp = first_code_point(utf8);
  // Only the first code point counts. A negative byte means that there is no character to send, be
  // it empty text or one the code page lacks.
  const int byte = cp == 0 ? -1 : cp437_from_unicode(cp);
  if (held_) {
    KeyEvent e = *held_;
    held_.reset();
    if (held_is_keypad_) {
      // The text shows the state of Num Lock, so it corrects that flag and is not stored as the
      // key's character.
      e.mods.num_lock = keypad_num_lock(cp, e.mods.shift);
    } else if (byte >= 0) {
      e.layout_char = byte;
      // AltGr typed a character: it is that character, not an Alt or Ctrl key.
      if ((held_mod_ & (KMOD_RALT | KMOD_MODE)) != 0 && (held_mod_ & KMOD_LALT) == 0) {
        // For example, AltGr+Q typing @ goes out as a plain key with layout_char 0x40. With Left
        // Alt down as well the flags stay.
        e.mods.alt = false;
        e.mods.ctrl = false;
      }
    }
    // A key whose character has no code page 437 byte still reaches the input handler, but the
    // false here keeps it out of the key queue.
    out.push_back({e, byte >= 0 || held_is_keypad_});
    return;
  }
  if (drop_text_ || byte < 0) return;
  // Text without a key of its own (a composed character, an input method): a key with no
  // position, as the PC's Alt+keypad entry gives.
  KeyEvent e{};
  e.layout_char = byte;
  append_press_and_release(e, out);
}

}  // namespace vl
