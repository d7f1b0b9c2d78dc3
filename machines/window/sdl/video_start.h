// SDL's start for the window: events and video, and whether there is a display to show on.
#pragma once

namespace vl {

struct VideoStart {
  bool events_ok = false;
  bool video_ok = false;  // a display the player can see
};

// Starts SDL's events and video. With no display SDL falls back to a driver that shows nothing
// (offscreen, dummy) and the window would open where nobody sees it: such a driver counts as
// no display unless SDL_VIDEODRIVER asked for it. Says on standard error what went wrong and
// how to get a window.
VideoStart start_video();

// Whether SDL_VIDEODRIVER's value `asked` (a comma-separated list, may be null) names `driver`.
bool video_driver_asked(const char* asked, const char* driver);

}  // namespace vl
