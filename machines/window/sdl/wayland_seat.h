// Whether the Wayland display SDL is about to use has a keyboard. SDL 2.26's Wayland video ends
// the process with a segmentation fault on a compositor that has none (weston's headless
// backend, a kiosk without input): asked first, the program can take X11 instead, or say why
// there is no window. Main thread, before SDL's video starts.
#pragma once

namespace vl {

// True when WAYLAND_DISPLAY's compositor offers a seat with a keyboard, and also when it cannot
// be asked (not reachable: SDL says so itself, or the program was built without Wayland).
bool wayland_seat_has_keyboard();

}  // namespace vl
