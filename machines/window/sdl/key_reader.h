// SDL keyboard events as the PC keyboard reports them.
//
// Positions come from SDL scan codes (as on a US keyboard), characters from SDL's text events,
// so typing follows the player's layout. A key going down is held back until the text event
// that follows it in the same pump (or the next event of another kind) tells what it types.
//
// Keys the PC has and many keyboards lack:
//   Ctrl+Pause (Ctrl+Break) and Ctrl+Scroll Lock   break      substitute Ctrl+Alt+B
//   Pause alone, or Ctrl+Num Lock                  pause      substitute Ctrl+Alt+P
//   Ctrl+Print Screen                              printer    substitute Ctrl+Alt+R
// Break, Pause and the substitutes send their press and release at once, as the Pause/Break key
// of a PC keyboard does, so letting go of them never counts as a further key.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace vl {

// The set-1 make code of an SDL scan code and whether it comes with the E0 prefix.
struct PcScan {
  std::uint8_t scan = 0;
  bool extended = false;
};
std::optional<PcScan> pc_scan(SDL_Scancode code);

// A key for the machine: the event for the keyboard handler and whether, if the handler does not
// swallow it, it may go on to the key queue (not when it typed a character the PC lacks).
struct ReadKey {
  KeyEvent event;
  bool to_queue = true;
};

class KeyReader {
 public:
  // One SDL event; keys that are complete go to `out`, in order. Other events only end the wait
  // for a held-back key's text.
  void on_event(const SDL_Event& event, std::vector<ReadKey>& out);
  // The end of one pump: a key still held back goes out with the US character.
  void flush(std::vector<ReadKey>& out);
  // True once after Alt+Enter went down (the keys themselves are swallowed).
  bool take_fullscreen_toggle();
  // True once after Ctrl+Alt+S went down (the key itself is swallowed: the game never sees it).
  bool take_screenshot_request();

 private:
  void on_key(const SDL_KeyboardEvent& key, std::vector<ReadKey>& out);
  void on_text(const char* utf8, std::vector<ReadKey>& out);
  void send_whole(KeyEvent event, std::vector<ReadKey>& out);

  std::optional<KeyEvent> held_;  // a key down waiting for its text
  bool held_is_keypad_ = false;
  Uint16 held_mod_ = 0;     // SDL's modifier bits of the held-back key
  bool drop_text_ = false;  // the key down that went before was swallowed
  bool fullscreen_toggle_ = false;
  bool screenshot_ = false;
  std::vector<SDL_Scancode> swallowed_;  // down was swallowed or sent whole: drop the release
};

}  // namespace vl
