// Another X client may destroy the window (xdotool windowclose) or cut the program's connection
// to the X server (xdotool windowkill, xkill, the server going away). Xlib's own handlers then
// end the program at once with a message and status 1; these turn both into the closing of the
// window, so the program ends through its normal end with status 0. Main thread only.
#pragma once

#include <SDL.h>

namespace vl {

// Installs Xlib's error handlers (no display needed): call it before SDL's video starts, so that
// SDL's own handler passes errors on to them and restores them, not Xlib's, when it closes.
void install_x11_handlers();
// Watches `window` when it is on X11 (nothing otherwise): installs the error handlers and asks
// SDL for the X events, so that x11_window_destroyed() can see the window's end. Call it as soon
// as the window exists, and again whenever SDL may have made its X window anew.
void watch_x11_window(SDL_Window* window);
// Before the program closes the window itself: its end is then no loss.
void unwatch_x11_window();
// Asks the X server for an answer on the window's connection, so that a server gone since the
// last request is found now (x11_window_lost() then says so).
void x11_check_connection();
// The watched window's X connection, to sleep on while waiting for its events; -1 when there is
// none (no window, not on X11, or the window lost).
int x11_connection_fd();
// Whether `event` says that the watched window was destroyed (remembered for window_lost()).
bool x11_window_destroyed(const SDL_Event& event);
// True once the watched window or its connection is gone: SDL can then neither hide nor close
// the window without waiting for ever for the X server's answer.
bool x11_window_lost();

}  // namespace vl
