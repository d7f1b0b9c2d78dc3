#include "machines/web/browser_keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_codes.h"
#include "platform/utf8.h"

namespace vl {
namespace {

using namespace scan;

struct CodeScan {
  std::string_view code;
  PcScan pc;
};

// Every position a PC keyboard has, by its KeyboardEvent.code, besides the letters, the digits
// and F1 to F10 ("KeyA", "Digit1", "F1"), which go by their label.
constexpr std::array<CodeScan, 58> CodeTable = {{
    {"Escape", {Esc}},
    {"Minus", {Minus}},
    {"Equal", {Equals}},
    {"Backspace", {Backspace}},
    {"Tab", {Tab}},
    {"BracketLeft", {LeftBracket}},
    {"BracketRight", {RightBracket}},
    {"Enter", {Enter}},
    {"ControlLeft", {Ctrl}},
    {"Semicolon", {Semicolon}},
    {"Quote", {Apostrophe}},
    {"Backquote", {Grave}},
    {"ShiftLeft", {LeftShift}},
    {"Backslash", {Backslash}},
    {"Comma", {Comma}},
    {"Period", {Period}},
    {"Slash", {Slash}},
    {"ShiftRight", {RightShift}},
    {"NumpadMultiply", {PadStar}},
    {"AltLeft", {Alt}},
    {"Space", {Space}},
    {"CapsLock", {CapsLock}},
    {"NumLock", {NumLock}},
    {"ScrollLock", {ScrollLock}},
    {"Numpad7", {PadHome}},
    {"Numpad8", {PadUp}},
    {"Numpad9", {PadPgUp}},
    {"NumpadSubtract", {PadMinus}},
    {"Numpad4", {PadLeft}},
    {"Numpad5", {PadFive}},
    {"Numpad6", {PadRight}},
    {"NumpadAdd", {PadPlus}},
    {"Numpad1", {PadEnd}},
    {"Numpad2", {PadDown}},
    {"Numpad3", {PadPgDn}},
    {"Numpad0", {PadIns}},
    {"NumpadDecimal", {PadDel}},
    {"IntlBackslash", {Extra102}},
    {"F11", {F11}},
    {"F12", {F12}},
    {"NumpadEnter", {Enter, true}},
    {"ControlRight", {Ctrl, true}},
    {"NumpadDivide", {Slash, true}},
    {"PrintScreen", {PadStar, true}},
    {"AltRight", {Alt, true}},
    {"Home", {PadHome, true}},
    {"ArrowUp", {PadUp, true}},
    {"PageUp", {PadPgUp, true}},
    {"ArrowLeft", {PadLeft, true}},
    {"ArrowRight", {PadRight, true}},
    {"End", {PadEnd, true}},
    {"ArrowDown", {PadDown, true}},
    {"PageDown", {PadPgDn, true}},
    {"Insert", {PadIns, true}},
    {"Delete", {PadDel, true}},
    {"MetaLeft", {LeftGui, true}},
    {"MetaRight", {RightGui, true}},
    {"ContextMenu", {Menu, true}},
}};

bool is_keypad_cursor(std::string_view code) {
  return (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') ||
         code == "NumpadDecimal";
}

bool is_modifier(std::string_view code) {
  return code.starts_with("Control") || code.starts_with("Shift") || code.starts_with("Alt") ||
         code.starts_with("Meta") || code == "CapsLock" || code == "NumLock" ||
         code == "ScrollLock";
}

// The code point of a `key` that is one character, else 0 ("Enter", "Dead", "").
char32_t single_character(std::string_view key) {
  if (key.empty()) return 0;
  const std::string text(key);
  const char32_t cp = first_code_point(text.c_str());
  std::string again;
  append_utf8(again, cp);
  return again == text ? cp : 0;
}

}  // namespace

std::optional<PcScan> pc_scan_of_code(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return PcScan{Letters[static_cast<std::size_t>(code[3] - 'A')]};
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return PcScan{code[5] == '0' ? Key0 : static_cast<std::uint8_t>(Key1 + (code[5] - '1'))};
  if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9')
    return PcScan{static_cast<std::uint8_t>(F1 + (code[1] - '1'))};
  if (code == "F10") return PcScan{F10};
  for (const CodeScan& entry : CodeTable) {
    if (entry.code == code) return entry.pc;
  }
  return std::nullopt;
}

void BrowserKeyReader::on_key(const BrowserKey& key, std::vector<PcKey>& out) {
  const std::string code(key.code);
  auto owed = std::find(sent_whole_.begin(), sent_whole_.end(), code);
  if (!key.down) {
    if (owed != sent_whole_.end()) {
      sent_whole_.erase(owed);
      return;
    }
  } else if (owed != sent_whole_.end()) {
    return;  // a held whole key repeating
  }

  KeyModifiers mods = key.mods;
  const char32_t typed = single_character(key.key);
  const int byte = typed == 0 ? -1 : cp437_from_unicode(typed);

  // A character without a position (composed, pasted, an input method): a key with no scan
  // code, as the PC's Alt+keypad entry gives. Its release tells nothing more.
  if (key.code.empty() || key.code == "Unidentified") {
    if (!key.down || byte < 0) return;
    KeyEvent e{};
    e.layout_char = byte;
    append_press_and_release(e, out);
    return;
  }

  // Break, pause and printer, from the keys the PC has and from their substitutes.
  WholeKeyCandidate candidate = WholeKeyCandidate::other;
  if (key.code == "Pause") {
    candidate = WholeKeyCandidate::pause;
  } else if (!key.alt_graph) {
    if (key.code == "KeyB") candidate = WholeKeyCandidate::letter_b;
    if (key.code == "KeyP") candidate = WholeKeyCandidate::letter_p;
    if (key.code == "KeyR") candidate = WholeKeyCandidate::letter_r;
  }
  if (const std::optional<KeyEvent> whole = whole_press(candidate, mods)) {
    if (key.down) {
      sent_whole_.push_back(code);
      append_press_and_release(*whole, out);
    }
    return;
  }

  const std::optional<PcScan> pc = pc_scan_of_code(key.code);
  if (!pc) return;
  KeyEvent event{pc->scan, pc->extended, key.down, mods};
  if (!key.down || is_modifier(key.code)) {
    out.push_back({event});
    return;
  }
  if (is_keypad_cursor(key.code)) {
    event.mods.num_lock = keypad_num_lock(typed, event.mods.shift);
    out.push_back({event});
    return;
  }
  if (key.key == "Dead") {
    out.push_back({event, false});  // types nothing yet; the next key brings the character
    return;
  }
  if (typed != 0) {
    if (byte < 0) {
      out.push_back({event, false});  // a character the PC lacks
      return;
    }
    event.layout_char = byte;
    // AltGr typed a character: it is that character, not an Alt or Ctrl key.
    if (key.alt_graph) {
      event.mods.alt = false;
      event.mods.ctrl = false;
    }
  }
  out.push_back({event});
}

}  // namespace vl
