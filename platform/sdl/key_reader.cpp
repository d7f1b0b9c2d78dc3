/*
 * Turns SDL's key and text events into key events with PC make codes. SDL reports a key press and
 * the text it types separately, so on_key keeps a press in held_ until on_text adds its character,
 * or until another event makes flush send it without one. Events must therefore come in SDL's
 * order, and a press can stay held until the next event or flush. Key combinations that the reader
 * takes for itself are remembered in swallowed_, so that their releases and their text vanish too.
 */
#include "platform/sdl/key_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace vl {
namespace {

constexpr std::uint8_t ScanNumLock = 0x45;
constexpr std::uint8_t ScanScrollLock = 0x46;  // with E0: Break
constexpr std::uint8_t ScanPrtSc = 0x37;       // with E0

// Each mask covers the left and the right key, so AltGr counts as Alt here. on_key keeps the raw
// mask in held_mod_ for on_text to tell the two apart.
KeyModifiers modifiers(Uint16 mod) {
  KeyModifiers m;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  m.caps_lock = (mod & KMOD_CAPS) != 0;
  return m;
}

// These keys type no text, so on_key sends them at once instead of holding them.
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

// The keypad keys that are digits or cursor keys depending on Num Lock, which is worked out from
// whether text follows.
bool is_keypad_cursor(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) || code == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

// The extended flag separates keys that share a code: Home and keypad 7 are both 0x47, and only
// Home has the flag. Pause is not here, since on_key handles it first.
std::optional<PcScan> pc_scan(SDL_Scancode code) {
  // Letters and digits run in SDL's (USB) order, not in the PC's.
  static constexpr std::array<std::uint8_t, 26> Letters = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return PcScan{Letters[static_cast<std::size_t>(code - SDL_SCANCODE_A)]};
  // SDL puts 0 after 9, as the PC does, so 0 is 0x02 + 9 = 0x0B.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
    return PcScan{static_cast<std::uint8_t>(0x02 + (code - SDL_SCANCODE_1))};
  // The run stops at F10 (0x44), because the next code, 0x45, is Num Lock; F11 and F12 are in the
  // switch.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
    return PcScan{static_cast<std::uint8_t>(0x3B + (code - SDL_SCANCODE_F1))};
  switch (code) {
    case SDL_SCANCODE_RETURN:
      return PcScan{0x1C};
    case SDL_SCANCODE_ESCAPE:
      return PcScan{0x01};
    case SDL_SCANCODE_BACKSPACE:
      return PcScan{0x0E};
    case SDL_SCANCODE_TAB:
      return PcScan{0x0F};
    case SDL_SCANCODE_SPACE:
      return PcScan{0x39};
    case SDL_SCANCODE_MINUS:
      return PcScan{0x0C};
    case SDL_SCANCODE_EQUALS:
      return PcScan{0x0D};
    case SDL_SCANCODE_LEFTBRACKET:
      return PcScan{0x1A};
    case SDL_SCANCODE_RIGHTBRACKET:
      return PcScan{0x1B};
    case SDL_SCANCODE_BACKSLASH:
      return PcScan{0x2B};
    case SDL_SCANCODE_NONUSHASH:
      return PcScan{0x2B};
    case SDL_SCANCODE_SEMICOLON:
      return PcScan{0x27};
    case SDL_SCANCODE_APOSTROPHE:
      return PcScan{0x28};
    case SDL_SCANCODE_GRAVE:
      return PcScan{0x29};
    case SDL_SCANCODE_COMMA:
      return PcScan{0x33};
    case SDL_SCANCODE_PERIOD:
      return PcScan{0x34};
    case SDL_SCANCODE_SLASH:
      return PcScan{0x35};
    case SDL_SCANCODE_NONUSBACKSLASH:
      return PcScan{0x56};
    case SDL_SCANCODE_CAPSLOCK:
      return PcScan{0x3A};
    case SDL_SCANCODE_F11:
      return PcScan{0x57};
    case SDL_SCANCODE_F12:
      return PcScan{0x58};
    case SDL_SCANCODE_PRINTSCREEN:
      return PcScan{ScanPrtSc, true};
    case SDL_SCANCODE_SCROLLLOCK:
      return PcScan{ScanScrollLock};
    case SDL_SCANCODE_INSERT:
      return PcScan{0x52, true};
    case SDL_SCANCODE_HOME:
      return PcScan{0x47, true};
    case SDL_SCANCODE_PAGEUP:
      return PcScan{0x49, true};
    case SDL_SCANCODE_DELETE:
      return PcScan{0x53, true};
    case SDL_SCANCODE_END:
      return PcScan{0x4F, true};
    case SDL_SCANCODE_PAGEDOWN:
      return PcScan{0x51, true};
    case SDL_SCANCODE_RIGHT:
      return PcScan{0x4D, true};
    case SDL_SCANCODE_LEFT:
      return PcScan{0x4B, true};
    case SDL_SCANCODE_DOWN:
      return PcScan{0x50, true};
    case SDL_SCANCODE_UP:
      return PcScan{0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return PcScan{ScanNumLock};
    case SDL_SCANCODE_KP_DIVIDE:
      return PcScan{0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY:
      return PcScan{0x37};
    case SDL_SCANCODE_KP_MINUS:
      return PcScan{0x4A};
    case SDL_SCANCODE_KP_PLUS:
      return PcScan{0x4E};
    case SDL_SCANCODE_KP_ENTER:
      return PcScan{0x1C, true};
    case SDL_SCANCODE_KP_1:
      return PcScan{0x4F};
    case SDL_SCANCODE_KP_2:
      return PcScan{0x50};
    case SDL_SCANCODE_KP_3:
      return PcScan{0x51};
    case SDL_SCANCODE_KP_4:
      return PcScan{0x4B};
    case SDL_SCANCODE_KP_5:
      return PcScan{0x4C};
    case SDL_SCANCODE_KP_6:
      return PcScan{0x4D};
    case SDL_SCANCODE_KP_7:
      return PcScan{0x47};
    case SDL_SCANCODE_KP_8:
      return PcScan{0x48};
    case SDL_SCANCODE_KP_9:
      return PcScan{0x49};
    case SDL_SCANCODE_KP_0:
      return PcScan{0x52};
    case SDL_SCANCODE_KP_PERIOD:
      return PcScan{0x53};
    case SDL_SCANCODE_LCTRL:
      return PcScan{0x1D};
    case SDL_SCANCODE_RCTRL:
      return PcScan{0x1D, true};
    case SDL_SCANCODE_LSHIFT:
      return PcScan{0x2A};
    case SDL_SCANCODE_RSHIFT:
      return PcScan{0x36};
    case SDL_SCANCODE_LALT:
      return PcScan{0x38};
    case SDL_SCANCODE_RALT:
      return PcScan{0x38, true};
    case SDL_SCANCODE_LGUI:
      return PcScan{0x5B, true};
    case SDL_SCANCODE_RGUI:
      return PcScan{0x5C, true};
    case SDL_SCANCODE_APPLICATION:
      return PcScan{0x5D, true};
    default:
      return std::nullopt;
  }
}

void KeyReader::on_event(const SDL_Event& event, std::vector<ReadKey>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      on_key(event.key, out);
      break;
    case SDL_TEXTINPUT:
      on_text(event.text.text, out);
      break;
    // Composition in progress leaves a held press waiting, whereas an unrelated event below sends
    // it.
    case SDL_TEXTEDITING:
      break;
    default:
      flush(out);
      break;
  }
}

// Sends a press that got no text. For a keypad key, making num_lock equal to shift has
// translate_key choose the cursor key. The end of drop_text_ is here too, so it covers only the
// text up to the next key or unrelated event.
void KeyReader::flush(std::vector<ReadKey>& out) {
  if (held_) {
    KeyEvent e = *held_;
    // No text: on the keypad that means Num Lock is off as far as the host is concerned.
    if (held_is_keypad_) e.mods.num_lock = e.mods.shift;
    out.push_back({e});
    held_.reset();
  }
  drop_text_ = false;
}

// Reading the request clears it, so several presses between two calls count as one toggle.
bool KeyReader::take_fullscreen_toggle() {
  return std::exchange(fullscreen_toggle_, false);
}

// Press and release go out together, because the real release of such a key is swallowed.
void KeyReader::send_whole(KeyEvent event, std::vector<ReadKey>& out) {
  event.down = true;
  out.push_back({event});
  event.down = false;
  out.push_back({event});
}

void KeyReader::on_key(const SDL_KeyboardEvent& key, std::vector<ReadKey>& out) {
  // The earlier press must go out before this event, or the keys would change order.
  flush(out);
  const SDL_Scancode code = key.keysym.scancode;
  const bool down = key.type == SDL_KEYDOWN;
  KeyModifiers mods = modifiers(key.keysym.mod);

  if (!down) {
    // Matched by key alone, not by modifiers: Alt may be let go before Enter, and the release of
    // Enter must still be dropped.
    auto it = std::find(swallowed_.begin(), swallowed_.end(), code);
    if (it != swallowed_.end()) {
      swallowed_.erase(it);
      return;
    }
  }
  auto swallow = [&] {
    // Auto-repeat comes here again while the key is down. A second entry would outlive the release
    // and swallow that of a later press.
    if (std::find(swallowed_.begin(), swallowed_.end(), code) == swallowed_.end())
      swallowed_.push_back(code);
    drop_text_ = true;
  };

  if (down && code == SDL_SCANCODE_RETURN && mods.alt) {
    if (key.repeat == 0) fullscreen_toggle_ = true;
    swallow();
    return;
  }

  // Break, pause and printer, from the keys the PC has and from their substitutes.
  std::optional<PcScan> whole;
  if (code == SDL_SCANCODE_PAUSE) {
    if (mods.ctrl) {
      whole = PcScan{ScanScrollLock, true};  // Ctrl+Break
    } else {
      whole = PcScan{ScanNumLock};  // the Pause key sends what Ctrl+Num Lock sends
      mods.ctrl = true;
    }
  } else if (mods.ctrl && mods.alt) {
    if (code == SDL_SCANCODE_B) whole = PcScan{ScanScrollLock, true};
    if (code == SDL_SCANCODE_P) whole = PcScan{ScanNumLock};
    if (code == SDL_SCANCODE_R) whole = PcScan{ScanPrtSc, true};
    // The substitute stands for a Ctrl key, and translate_key accepts Ctrl+PrtSc only without Alt.
    if (whole) mods.alt = false;
  }
  if (whole) {
    if (down) {
      swallow();
      if (key.repeat == 0) send_whole(KeyEvent{whole->scan, whole->extended, true, mods}, out);
    }
    return;
  }

  const std::optional<PcScan> pc = pc_scan(code);
  if (!pc) {
    // Without this, on_text would find no held press and send the text as a key without a
    // position.
    if (down) drop_text_ = true;
    return;
  }
  KeyEvent event{pc->scan, pc->extended, down, mods};
  if (!down || is_modifier(code)) {
    out.push_back({event});
    return;
  }
  // Held for its text; held_mod_ keeps the raw mask, as the event no longer tells left Alt from
  // right.
  held_ = event;
  held_is_keypad_ = is_keypad_cursor(code);
  held_mod_ = key.keysym.mod;
}

void KeyReader::on_text(const char* utf8, std::vector<ReadKey>& out) {
  const char32_t cp = first_code_point(utf8);
  const int byte = cp == 0 ? -1 : cp437_from_unicode(cp);
  if (held_) {
    KeyEvent e = *held_;
    held_.reset();
    if (held_is_keypad_) {
      const bool digit = (cp >= U'0' && cp <= U'9') || cp == U'.' || cp == U',';
      // Sets num_lock so that num_lock != shift, the test in keypad_key, holds just when a digit
      // was typed: '7' with Shift down gives num_lock false. The comma counts because some layouts
      // type it on the decimal key; translate_key still gives '.'.
      e.mods.num_lock = digit != e.mods.shift;
    } else if (byte >= 0) {
      e.layout_char = byte;
      // AltGr typed a character: it is that character, not an Alt or Ctrl key.
      if ((held_mod_ & (KMOD_RALT | KMOD_MODE)) != 0 && (held_mod_ & KMOD_LALT) == 0) {
        // Ctrl goes as well, since Windows reports AltGr as Ctrl with right Alt. With left Alt
        // also down the key stays an Alt key.
        e.mods.alt = false;
        e.mods.ctrl = false;
      }
    }
    out.push_back({e, byte >= 0 || held_is_keypad_});
    return;
  }
  // Drops the text of swallowed and unknown keys, and text that has no code page 437 character.
  if (drop_text_ || byte < 0) return;
  // Text without a key of its own (a composed character, an input method): a key with no
  // position, as the PC's Alt+keypad entry gives.
  KeyEvent e{};
  e.layout_char = byte;
  out.push_back({e});
  // Its release follows at once, as SDL sends no key event for it.
  e.down = false;
  out.push_back({e});
}

}  // namespace vl
