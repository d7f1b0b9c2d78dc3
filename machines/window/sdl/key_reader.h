// SDL keyboard events as the PC keyboard reports them.
//
// Positions come from SDL scan codes (as on a US keyboard), characters from SDL's text events,
// so typing follows the player's layout. A key going down is held back until the text event
// that follows it in the same pump (or the next event of another kind) tells what it types.
// Break, Pause, PrtSc and their substitutes are those of every host (platform/host_keys.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host_keys.h"
#include "platform/machine.h"

namespace vl {

// The set-1 make code of an SDL scan code and whether it comes with the E0 prefix.
std::optional<PcScan> pc_scan(SDL_Scancode code);

class KeyReader {
 public:
  // One SDL event; keys that are complete go to `out`, in order. Other events only end the wait
  // for a held-back key's text.
  void on_event(const SDL_Event& event, std::vector<PcKey>& out);
  // The end of one pump: a key still held back goes out with the US character.
  void flush(std::vector<PcKey>& out);
  // True once after Alt+Enter went down (the keys themselves are swallowed).
  bool take_fullscreen_toggle();
  // True once after Ctrl+Alt+S went down (the key itself is swallowed: the game never sees it).
  bool take_screenshot_request();

 private:
  void on_key(const SDL_KeyboardEvent& key, std::vector<PcKey>& out);
  void on_text(const char* utf8, std::vector<PcKey>& out);

  std::optional<KeyEvent> held_;  // a key down waiting for its text
  bool held_is_keypad_ = false;
  Uint16 held_mod_ = 0;     // SDL's modifier bits of the held-back key
  bool drop_text_ = false;  // the key down that went before was swallowed
  bool fullscreen_toggle_ = false;
  bool screenshot_ = false;
  std::vector<SDL_Scancode> swallowed_;  // down was swallowed or sent whole: drop the release
};

}  // namespace vl
