/*
 * Turns SDL game controller events into key presses and releases appended to the caller's list.
 * on_event() opens a pad when it is added, and button and axis events count only if their instance
 * id matches an open pad. Mapped buttons send their key directly, while a stick axis goes through
 * stick(), which remembers the direction held so that repeated motion events yield one press.
 */
#include "machines/window/sdl/gamepad_reader.h"

#include <algorithm>
#include <cstdlib>

namespace vl {
namespace {

void send(StandIn key, bool down, std::vector<PcKey>& out) {
  KeyModifiers mods;
  mods.num_lock = (SDL_GetModState() & KMOD_NUM) != 0;
  out.push_back(PcKey{stand_in_event(key, down, mods), true});
}

}  // namespace

std::optional<StandIn> button_stand_in(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return StandIn::up;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return StandIn::left;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return StandIn::down;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return StandIn::right;
    case SDL_CONTROLLER_BUTTON_A:
      return StandIn::enter;
    case SDL_CONTROLLER_BUTTON_B:
      return StandIn::backspace;
    case SDL_CONTROLLER_BUTTON_X:
      return StandIn::space;
    default:
      return std::nullopt;
  }
}

GamepadReader::~GamepadReader() {
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamepadReader::start() {
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return started_;
}

GamepadReader::Pad* GamepadReader::pad(SDL_JoystickID id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

// Between the two bounds the held state stays, so a stick trembling near one of them does not
// repeat the key. From rest, 10000 does nothing, 20000 presses `high`, 10000 keeps it and 8000
// releases it. A jump from 20000 to -20000 releases `high` before it presses `low`.
void GamepadReader::stick(std::optional<StandIn>& held, Sint16 value, StandIn low, StandIn high,
                          std::vector<PcKey>& out) {
  // Kept as int because the magnitude of -32768 does not fit in Sint16.
  const int magnitude = std::abs(static_cast<int>(value));
  std::optional<StandIn> now = held;
  if (magnitude > StickPress) {
    now = value < 0 ? low : high;
  } else if (magnitude < StickRelease) {
    now.reset();
  }
  if (now == held) return;
  if (held) send(*held, false, out);
  if (now) send(*now, true, out);
  held = now;
}

void GamepadReader::on_event(const SDL_Event& event, std::vector<PcKey>& out) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here but an instance id in the removal, button and axis events,
      // so the id is taken from the opened controller.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (controller == nullptr) return;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pad(id) != nullptr) {  // SDL tells of the pads there are at the start as well
        // SDL counts the opens of a controller, so this gives back only the extra one and the
        // stored pad stays open.
        SDL_GameControllerClose(controller);
        return;
      }
      pads_.push_back(Pad{controller, id, {}, {}});
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      Pad* p = pad(event.cdevice.which);
      if (p == nullptr) return;
      // A direction the stick held is let go, so no key stays down.
      if (p->stick_x) send(*p->stick_x, false, out);
      if (p->stick_y) send(*p->stick_y, false, out);
      SDL_GameControllerClose(p->controller);
      pads_.erase(pads_.begin() + (p - pads_.data()));
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (pad(event.cbutton.which) == nullptr) return;
      if (const auto key = button_stand_in(event.cbutton.button))
        send(*key, event.type == SDL_CONTROLLERBUTTONDOWN, out);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = pad(event.caxis.which);
      if (p == nullptr) return;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stick(p->stick_x, event.caxis.value, StandIn::left, StandIn::right, out);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stick(p->stick_y, event.caxis.value, StandIn::up, StandIn::down, out);
      return;
    }
    default:
      return;
  }
}

}  // namespace vl
