// Keys already down when the window gains the keyboard focus are no presses. SDL never saw them go
// down, so the X server's auto-repeat of such a key (a Ctrl+Break held while the program started)
// reaches it as a fresh press. Their key events are dropped until the key has been up once.
// Main thread only; on other video drivers nothing is dropped.
#pragma once

#include <SDL.h>

#include <bitset>
#include <vector>

namespace vl {

class HeldKeys {
 public:
  // Call for every event before it goes to the key reader (SDL's X events must be on, as
  // watch_x11_window() sets them); true when the event is to be dropped.
  bool drop(const SDL_Event& event);

 private:
  std::bitset<256> down_at_focus_;  // X key codes down when the focus came, not yet up
  bool next_down_held_ = false;     // the X event before was a press of such a key
  bool drop_text_ = false;          // the key down before was dropped: so is its text
  std::vector<SDL_Scancode> held_;  // dropped downs: their repeats and their release go too
};

}  // namespace vl
