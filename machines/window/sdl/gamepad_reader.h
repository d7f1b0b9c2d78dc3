// A gamepad, through SDL's game controller API, as the keys the game reads: the d-pad types
// 8 (up), 4 (left), 5 (down) and 6 (right), A is Enter, B is Backspace and X is Space (the
// "any key" of the title and the prompts). The left stick counts as the d-pad once it is pushed
// past half way (and lets go once back under a quarter), one press per push. The keys go the
// way typed keys go, so that the handler, the queue and a recording cannot tell them apart.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/host_keys.h"
#include "platform/stand_in_keys.h"

namespace vl {

class GamepadReader {
 public:
  GamepadReader() = default;
  ~GamepadReader();
  GamepadReader(const GamepadReader&) = delete;
  GamepadReader& operator=(const GamepadReader&) = delete;

  // Starts SDL's game controller events; false when SDL has none to give (no gamepad then).
  bool start();
  // One SDL event: gamepads plugged in are opened, gone ones closed, and their controls go to
  // `out` as keys.
  void on_event(const SDL_Event& event, std::vector<PcKey>& out);
  // Whether a gamepad is open: SDL sees its controls only when events are pumped.
  bool any_open() const { return !pads_.empty(); }

  // Past this the stick presses its direction; under the lower bound it lets go.
  static constexpr Sint16 StickPress = 16'384;
  static constexpr Sint16 StickRelease = 8'192;

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::optional<StandIn> stick_x, stick_y;  // the direction each axis of the stick holds
  };
  Pad* pad(SDL_JoystickID id);
  static void stick(std::optional<StandIn>& held, Sint16 value, StandIn low, StandIn high,
                    std::vector<PcKey>& out);

  bool started_ = false;
  std::vector<Pad> pads_;
};

// What a button of the game controller stands for, if anything.
std::optional<StandIn> button_stand_in(Uint8 button);

}  // namespace vl
