#include "machines/web/browser_keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace vl {
namespace {

constexpr std::uint8_t ScanNumLock = 0x45;
constexpr std::uint8_t ScanScrollLock = 0x46;  // with E0: Break
constexpr std::uint8_t ScanPrtSc = 0x37;       // with E0

struct CodeScan {
  std::string_view code;
  PcScanCode pc;
};

// Every position a PC keyboard has, by its KeyboardEvent.code.
constexpr std::array<CodeScan, 104> CodeTable = {{
    {"Escape", {0x01}},
    {"Digit1", {0x02}},
    {"Digit2", {0x03}},
    {"Digit3", {0x04}},
    {"Digit4", {0x05}},
    {"Digit5", {0x06}},
    {"Digit6", {0x07}},
    {"Digit7", {0x08}},
    {"Digit8", {0x09}},
    {"Digit9", {0x0A}},
    {"Digit0", {0x0B}},
    {"Minus", {0x0C}},
    {"Equal", {0x0D}},
    {"Backspace", {0x0E}},
    {"Tab", {0x0F}},
    {"KeyQ", {0x10}},
    {"KeyW", {0x11}},
    {"KeyE", {0x12}},
    {"KeyR", {0x13}},
    {"KeyT", {0x14}},
    {"KeyY", {0x15}},
    {"KeyU", {0x16}},
    {"KeyI", {0x17}},
    {"KeyO", {0x18}},
    {"KeyP", {0x19}},
    {"BracketLeft", {0x1A}},
    {"BracketRight", {0x1B}},
    {"Enter", {0x1C}},
    {"ControlLeft", {0x1D}},
    {"KeyA", {0x1E}},
    {"KeyS", {0x1F}},
    {"KeyD", {0x20}},
    {"KeyF", {0x21}},
    {"KeyG", {0x22}},
    {"KeyH", {0x23}},
    {"KeyJ", {0x24}},
    {"KeyK", {0x25}},
    {"KeyL", {0x26}},
    {"Semicolon", {0x27}},
    {"Quote", {0x28}},
    {"Backquote", {0x29}},
    {"ShiftLeft", {0x2A}},
    {"Backslash", {0x2B}},
    {"KeyZ", {0x2C}},
    {"KeyX", {0x2D}},
    {"KeyC", {0x2E}},
    {"KeyV", {0x2F}},
    {"KeyB", {0x30}},
    {"KeyN", {0x31}},
    {"KeyM", {0x32}},
    {"Comma", {0x33}},
    {"Period", {0x34}},
    {"Slash", {0x35}},
    {"ShiftRight", {0x36}},
    {"NumpadMultiply", {0x37}},
    {"AltLeft", {0x38}},
    {"Space", {0x39}},
    {"CapsLock", {0x3A}},
    {"F1", {0x3B}},
    {"F2", {0x3C}},
    {"F3", {0x3D}},
    {"F4", {0x3E}},
    {"F5", {0x3F}},
    {"F6", {0x40}},
    {"F7", {0x41}},
    {"F8", {0x42}},
    {"F9", {0x43}},
    {"F10", {0x44}},
    {"NumLock", {ScanNumLock}},
    {"ScrollLock", {0x46}},
    {"Numpad7", {0x47}},
    {"Numpad8", {0x48}},
    {"Numpad9", {0x49}},
    {"NumpadSubtract", {0x4A}},
    {"Numpad4", {0x4B}},
    {"Numpad5", {0x4C}},
    {"Numpad6", {0x4D}},
    {"NumpadAdd", {0x4E}},
    {"Numpad1", {0x4F}},
    {"Numpad2", {0x50}},
    {"Numpad3", {0x51}},
    {"Numpad0", {0x52}},
    {"NumpadDecimal", {0x53}},
    {"IntlBackslash", {0x56}},
    {"F11", {0x57}},
    {"F12", {0x58}},
    {"NumpadEnter", {0x1C, true}},
    {"ControlRight", {0x1D, true}},
    {"NumpadDivide", {0x35, true}},
    {"PrintScreen", {ScanPrtSc, true}},
    {"AltRight", {0x38, true}},
    {"Home", {0x47, true}},
    {"ArrowUp", {0x48, true}},
    {"PageUp", {0x49, true}},
    {"ArrowLeft", {0x4B, true}},
    {"ArrowRight", {0x4D, true}},
    {"End", {0x4F, true}},
    {"ArrowDown", {0x50, true}},
    {"PageDown", {0x51, true}},
    {"Insert", {0x52, true}},
    {"Delete", {0x53, true}},
    {"MetaLeft", {0x5B, true}},
    {"MetaRight", {0x5C, true}},
    {"ContextMenu", {0x5D, true}},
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

std::optional<PcScanCode> pc_scan_of_code(std::string_view code) {
  for (const CodeScan& entry : CodeTable) {
    if (entry.code == code) return entry.pc;
  }
  return std::nullopt;
}

void BrowserKeyReader::on_key(const BrowserKey& key, std::vector<WebKey>& out) {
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
    out.push_back({e});
    e.down = false;
    out.push_back({e});
    return;
  }

  // Break, pause and printer, from the keys the PC has and from their substitutes.
  std::optional<PcScanCode> whole;
  if (key.code == "Pause") {
    if (mods.ctrl) {
      whole = PcScanCode{ScanScrollLock, true};  // Ctrl+Break
    } else {
      whole = PcScanCode{ScanNumLock};  // the Pause key sends what Ctrl+Num Lock sends
      mods.ctrl = true;
    }
  } else if (mods.ctrl && mods.alt && !key.alt_graph) {
    if (key.code == "KeyB") whole = PcScanCode{ScanScrollLock, true};
    if (key.code == "KeyP") whole = PcScanCode{ScanNumLock};
    if (key.code == "KeyR") whole = PcScanCode{ScanPrtSc, true};
    if (whole) mods.alt = false;
  }
  if (whole) {
    if (key.down) {
      sent_whole_.push_back(code);
      KeyEvent e{whole->scan, whole->extended, true, mods};
      out.push_back({e});
      e.down = false;
      out.push_back({e});
    }
    return;
  }

  const std::optional<PcScanCode> pc = pc_scan_of_code(key.code);
  if (!pc) return;
  KeyEvent event{pc->scan, pc->extended, key.down, mods};
  if (!key.down || is_modifier(key.code)) {
    out.push_back({event});
    return;
  }
  if (is_keypad_cursor(key.code)) {
    // The browser's own Num Lock decides what the keypad typed: a digit, or a cursor key.
    const bool digit = (typed >= U'0' && typed <= U'9') || typed == U'.' || typed == U',';
    event.mods.num_lock = digit != event.mods.shift;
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
