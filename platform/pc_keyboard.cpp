// Key events to type-ahead entries the way the enhanced keyboard's BIOS does it: Alt takes
// precedence over Ctrl, Ctrl over Shift; the grey keys report the 0xE0 prefix.
#include "platform/pc_keyboard.h"

#include <string_view>

#include "platform/pc_codes.h"

namespace vl {

namespace {

using namespace scan;  // make codes by name; the key codes go by bios::

// US characters of the main block by scan code, plain and shifted; blanks have none.
constexpr std::string_view UsPlain =
    " \x1b"
    "1234567890-=\b\tqwertyuiop[]\r asdfghjkl;'` \\zxcvbnm,./    ";
// Letters are in lower case here, as us_character makes the capitals. The blank at Tab leaves
// Shift+Tab without a character, so translate_key has to handle it separately.
constexpr std::string_view UsShifted =
    " \x1b!@#$%^&*()_+\b qwertyuiop{}\r asdfghjkl:\"~ |zxcvbnm<>?    ";
// The index is the make code itself, from the unused 0 up to Space at 0x39, so one character too
// many or too few would shift the keys after it.
static_assert(UsPlain.size() == Space + 1 && UsShifted.size() == Space + 1);

// What Ctrl gives on the cursor block (keypad and grey keys alike), by scan - PadHome.
constexpr std::uint8_t CtrlCursor[] = {
    bios::CtrlHome, bios::CtrlUp,      bios::CtrlPgUp,  0,
    bios::CtrlLeft, bios::CtrlPadFive, bios::CtrlRight, 0,
    bios::CtrlEnd,  bios::CtrlDown,    bios::CtrlPgDn,  bios::CtrlIns,
    bios::CtrlDel};
static_assert(sizeof CtrlCursor == PadDel - PadHome + 1);
// Indexed like CtrlCursor: PadIns is 0x52 - 0x47 = 11, the '0'. keypad_key answers minus and plus
// before it looks here.
constexpr std::string_view PadCharacters = "789-456+1230.";

bool is_letter(std::uint8_t scan) {
  const std::uint8_t c = us_character(scan, false);
  return c >= 'a' && c <= 'z';
}

KeyPair extended(std::uint8_t scan) {
  return {0, scan};
}

// Takes only the make codes of F1 to F12. Each modifier has its own run of consecutive codes, so
// Ctrl+F3 is 94 + 2 = 96.
std::optional<KeyPair> function_key(const KeyEvent& e) {
  const KeyModifiers& m = e.mods;
  if (e.scan >= F1 && e.scan <= F10) {
    const int i = e.scan - F1;
    const int base = m.alt     ? bios::AltF1
                     : m.ctrl  ? bios::CtrlF1
                     : m.shift ? bios::ShiftF1
                               : bios::F1;
    return extended(static_cast<std::uint8_t>(base + i));
  }
  // F11 and F12 do not follow F10 in either numbering, so they have runs of two: Shift+F12 is 135
  // + 1 = 136.
  const int i = e.scan - F11;
  const int base = m.alt     ? bios::AltF11
                   : m.ctrl  ? bios::CtrlF11
                   : m.shift ? bios::ShiftF11
                             : bios::F11;
  return extended(static_cast<std::uint8_t>(base + i));
}

std::optional<KeyPair> keypad_key(const KeyEvent& e) {
  const KeyModifiers& m = e.mods;
  switch (e.scan) {
    case PadStar:
      return m.alt    ? extended(PadStar)
             : m.ctrl ? extended(bios::CtrlPadStar)
                      : KeyPair{'*', PadStar};
    case PadMinus:
      return m.alt    ? extended(PadMinus)
             : m.ctrl ? extended(bios::CtrlPadMinus)
                      : KeyPair{'-', PadMinus};
    case PadPlus:
      return m.alt    ? extended(PadPlus)
             : m.ctrl ? extended(bios::CtrlPadPlus)
                      : KeyPair{'+', PadPlus};
    default:
      break;
  }
  // Alt with the keypad digits enters a character code by number; that is not modelled.
  if (m.alt) return std::nullopt;
  const int i = e.scan - PadHome;
  if (m.ctrl) return extended(CtrlCursor[i]);
  // Shift reverses Num Lock. With exactly one of them on, key 7 gives ('7', 0x47); with both or
  // neither it is Home, (0, 71), as the cursor key codes equal the make codes.
  if (m.num_lock != m.shift) return KeyPair{static_cast<std::uint8_t>(PadCharacters[i]), e.scan};
  return extended(e.scan);
}

std::optional<KeyPair> grey_key(const KeyEvent& e) {
  const KeyModifiers& m = e.mods;
  switch (e.scan) {
    case Enter:
      return m.alt    ? extended(bios::AltPadEnter)
             : m.ctrl ? KeyPair{'\n', 0xE0}
                      : KeyPair{'\r', 0xE0};
    case Slash:
      return m.alt    ? extended(bios::AltPadSlash)
             : m.ctrl ? extended(bios::CtrlPadSlash)
                      : KeyPair{'/', 0xE0};
    case PadStar:  // PrtSc: only Ctrl+PrtSc reaches the queue
      if (m.ctrl && !m.alt) return extended(bios::CtrlPrtSc);
      return std::nullopt;
    default:
      break;
  }
  // The grey cursor block: the keypad's keys without its digit 5, minus and plus.
  if (e.scan < PadHome || e.scan > PadDel || e.scan == PadFive || CtrlCursor[e.scan - PadHome] == 0)
    return std::nullopt;
  // Grey Up with Alt is 0x48 - 0x47 + 151 = 152. Alt reports 0 as the character, while the two
  // cases below report 0xE0, which sets them apart from the keypad.
  if (m.alt) return extended(static_cast<std::uint8_t>(e.scan - PadHome + bios::AltGreyHome));
  if (m.ctrl) return KeyPair{0xE0, CtrlCursor[e.scan - PadHome]};
  return KeyPair{0xE0, e.scan};
}

std::optional<KeyPair> alt_main_key(std::uint8_t scan) {
  if (scan >= Key1 && scan <= Equals)
    return extended(static_cast<std::uint8_t>(scan - Key1 + bios::AltKey1));
  // Tab and Space have characters too, so they must be taken before the general case below;
  // Alt+Tab would otherwise report (0, 15), the code of Shift+Tab.
  if (scan == Tab) return extended(bios::AltTab);
  if (scan == Space) return KeyPair{' ', Space};
  if (us_character(scan, false) != 0) return extended(scan);
  return std::nullopt;
}

std::optional<KeyPair> ctrl_main_key(std::uint8_t scan) {
  // The control character is the letter's place in the alphabet: Ctrl+C gives 'c' - 'a' + 1 = 3.
  if (is_letter(scan))
    return KeyPair{static_cast<std::uint8_t>(us_character(scan, false) - 'a' + 1), scan};
  switch (scan) {
    case Esc:
      return KeyPair{0x1B, Esc};
    case Key2:
      return extended(bios::CtrlTwo);
    case Key6:
      return KeyPair{0x1E, Key6};
    case Minus:
      return KeyPair{0x1F, Minus};
    case Backspace:
      return KeyPair{0x7F, Backspace};
    case Tab:
      return extended(bios::CtrlTab);
    case LeftBracket:
      return KeyPair{0x1B, LeftBracket};
    case RightBracket:
      return KeyPair{0x1D, RightBracket};
    case Enter:
      return KeyPair{'\n', Enter};
    case Backslash:
      return KeyPair{0x1C, Backslash};
    case Space:
      return KeyPair{' ', Space};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::uint8_t us_character(std::uint8_t scan, bool shift) {
  if (scan == Extra102) return shift ? '|' : '\\';
  if (scan >= UsPlain.size()) return 0;
  const char c = (shift ? UsShifted : UsPlain)[scan];
  // A blank marks a key without a character, except at Space, where it is the character.
  if (c == ' ' && scan != Space) return 0;
  if (shift && c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  return static_cast<std::uint8_t>(c);
}

std::optional<KeyPair> translate_key(const KeyEvent& e) {
  if (!e.down) return std::nullopt;
  // A key without a position carries just its text; KeyReader sends composed characters this way.
  if (e.scan == 0) {
    if (e.layout_char < 0) return std::nullopt;
    return KeyPair{static_cast<std::uint8_t>(e.layout_char), 0};
  }
  // Grey keys share make codes with other keys, so they are split off first: 0x1C with E0 is the
  // keypad Enter, not the main one.
  if (e.extended) return grey_key(e);
  if ((e.scan >= F1 && e.scan <= F10) || e.scan == F11 || e.scan == F12) return function_key(e);
  if (e.scan == PadStar || (e.scan >= PadHome && e.scan <= PadDel)) return keypad_key(e);

  const KeyModifiers& m = e.mods;
  if (m.alt) return alt_main_key(e.scan);
  if (m.ctrl) return ctrl_main_key(e.scan);
  if (e.scan == Tab && m.shift) return extended(Tab);
  std::uint8_t c = us_character(e.scan, m.shift);
  if (c == 0) return std::nullopt;  // modifier and lock keys, SysRq, keys unknown here
  // Caps Lock reverses Shift for letters alone: with both on, A types 'a', while 1 still types
  // '!'.
  if (is_letter(e.scan) && m.caps_lock) c = us_character(e.scan, !m.shift);
  // The layout's character wins over Shift and Caps Lock, but only for a key that has a US
  // character.
  if (e.layout_char >= 0) c = static_cast<std::uint8_t>(e.layout_char);
  return KeyPair{c, e.scan};
}

}  // namespace vl
