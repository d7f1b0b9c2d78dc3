/*
 * Brings up SDL's events and then its video, and reports each separately, so a caller can go on
 * with events when there is no window. start_video() returns at the first step that fails, after
 * printing the reason. The X11 handlers and the question about a Wayland keyboard must come before
 * video starts. A video driver that draws nowhere is shut down again unless SDL_VIDEODRIVER names
 * it.
 */
#include "machines/window/sdl/video_start.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "machines/window/sdl/wayland_seat.h"
#include "machines/window/sdl/x11_watch.h"

namespace vl {
namespace {

bool shows_nothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

std::string environment(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr ? value : "";
}

void no_display(const std::string& why) {
  // Named but not there (a closed session, a tunnel gone): telling the player to set it would
  // send them the wrong way.
  std::string named;
  // With both set, the message reads like "WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0".
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
    if (const std::string value = environment(name); !value.empty())
      named += (named.empty() ? "" : " and ") + std::string(name) + "=" + value;
  if (!named.empty()) {
    std::fprintf(stderr,
                 "valounari: no display (%s): %s cannot be reached; start it where that display "
                 "runs, or play a key script with --headless\n",
                 why.c_str(), named.c_str());
    return;
  }
  std::fprintf(stderr,
               "valounari: no display (%s): start it in a desktop session (DISPLAY or "
               "WAYLAND_DISPLAY set), or play a key script with --headless\n",
               why.c_str());
}

}  // namespace

bool video_driver_asked(const char* asked, const char* driver) {
  if (asked == nullptr || driver == nullptr) return false;
  std::string_view rest(asked);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    // The whole name must match, case aside: "X11,dummy" names x11, but "x" does not. Lengths are
    // compared first because `name` has no terminator of its own and runs on into the rest of the
    // list.
    if (name.size() == std::string_view(driver).size() &&
        SDL_strncasecmp(name.data(), driver, name.size()) == 0)
      return true;
    // npos + 1 wraps to 0, so without this break nothing would be removed and the loop would not
    // end.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

VideoStart start_video() {
  VideoStart start;
  start.events_ok = SDL_Init(SDL_INIT_EVENTS) == 0;
  if (!start.events_ok) {
    std::fprintf(stderr, "valounari: %s\n", SDL_GetError());
    return start;
  }
  install_x11_handlers();
  // SDL takes Wayland when asked to, or when it is the only display there is.
  const std::string asked = environment("SDL_VIDEODRIVER");
  // An empty SDL_VIDEODRIVER counts as unset. With nothing asked and both displays set this is
  // false, and the keyboard question is skipped.
  const bool on_wayland =
      video_driver_asked(asked.c_str(), "wayland") ||
      (asked.empty() && !environment("WAYLAND_DISPLAY").empty() && environment("DISPLAY").empty());
  if (on_wayland && !wayland_seat_has_keyboard()) {
    if (!environment("DISPLAY").empty() && !video_driver_asked(asked.c_str(), "wayland")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else {
      std::fprintf(stderr,
                   "valounari: no window: the Wayland display %s has no keyboard (SDL's Wayland "
                   "video cannot start without one); play a key script with --headless\n",
                   environment("WAYLAND_DISPLAY").c_str());
      return start;
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    no_display(SDL_GetError());
    return start;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && shows_nothing(driver) &&
      !video_driver_asked(SDL_getenv("SDL_VIDEODRIVER"), driver)) {
    // Video did start, on the fallback driver, so it is taken down before reporting; the events
    // subsystem stays up for the caller.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    no_display(std::string("SDL found none and fell back to its ") + driver + " driver");
    return start;
  }
  start.video_ok = true;
  return start;
}

}  // namespace vl
