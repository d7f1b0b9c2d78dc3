// Browser keyboard events as the PC keyboard reports them.
//
// A browser key event carries both things the PC needs at once: `code`, the key's position as on
// a US keyboard ("KeyQ", "Numpad8"), and `key`, what the player's layout types there ("a", "é",
// "ArrowUp"). The position gives the scan code, a one-character `key` the code-page-437
// character. No C++ here depends on the browser, so it is tested natively. Break, Pause, PrtSc
// and their substitutes are those of every host (platform/host_keys.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_keys.h"
#include "platform/machine.h"

namespace vl {

// One KeyboardEvent, as the page hands it over.
struct BrowserKey {
  std::string_view code;  // KeyboardEvent.code; empty when the key has no position
  std::string_view key;   // KeyboardEvent.key, UTF-8
  bool down = true;
  bool repeat = false;
  KeyModifiers mods;       // ctrlKey, shiftKey, altKey and the Num Lock and Caps Lock states
  bool alt_graph = false;  // getModifierState("AltGraph"): AltGr typed `key`
};

// The set-1 make code of a KeyboardEvent.code, and whether it comes with the E0 prefix.
std::optional<PcScan> pc_scan_of_code(std::string_view code);

class BrowserKeyReader {
 public:
  // Appends what `key` means to the PC keyboard to `out` (nothing, one event, or a whole
  // press and release).
  void on_key(const BrowserKey& key, std::vector<PcKey>& out);

 private:
  std::vector<std::string> sent_whole_;  // codes whose release the browser still owes us
};

}  // namespace vl
