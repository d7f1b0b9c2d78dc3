#include "machines/window/sdl/held_keys.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <utility>

namespace vl {
namespace {

std::bitset<256> from_key_vector(const char* vector) {
  std::bitset<256> keys;
  for (int code = 0; code < 256; ++code)
    keys[static_cast<std::size_t>(code)] = ((vector[code / 8] >> (code % 8)) & 1) != 0;
  return keys;
}

}  // namespace

bool HeldKeys::drop(const SDL_Event& event) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      next_down_held_ = false;
      if (event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
      const XEvent& x = event.syswm.msg->msg.x11.event;
      if (x.type == FocusIn) {
        // Asked now, so a key pressed since the focus came may count as held: the keymap event
        // that follows the focus in the X server's own order then corrects it.
        char vector[32] = {};
        XQueryKeymap(x.xany.display, vector);
        down_at_focus_ = from_key_vector(vector);
      } else if (x.type == KeymapNotify) {
        down_at_focus_ = from_key_vector(x.xkeymap.key_vector);
      } else if (x.type == KeyPress) {
        next_down_held_ = down_at_focus_[x.xkey.keycode & 0xff];
      } else if (x.type == KeyRelease) {
        down_at_focus_[x.xkey.keycode & 0xff] = false;
      }
      return false;
    }
    case SDL_KEYDOWN: {
      const SDL_Scancode code = event.key.keysym.scancode;
      const bool known = std::find(held_.begin(), held_.end(), code) != held_.end();
      // A repeat of a key SDL saw go down (the focus came again while it was held) is the
      // game's: it had the press.
      const bool held = std::exchange(next_down_held_, false) && event.key.repeat == 0;
      if (!known && !held) {
        drop_text_ = false;
        return false;
      }
      if (!known) held_.push_back(code);
      drop_text_ = true;
      return true;
    }
    case SDL_KEYUP: {
      drop_text_ = false;
      const auto it = std::find(held_.begin(), held_.end(), event.key.keysym.scancode);
      if (it == held_.end()) return false;
      held_.erase(it);
      return true;
    }
    case SDL_TEXTINPUT:
      return drop_text_;
    case SDL_TEXTEDITING:
      return false;
    default:
      drop_text_ = false;
      return false;
  }
}

}  // namespace vl
