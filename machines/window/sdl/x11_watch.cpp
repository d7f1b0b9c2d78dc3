#include "machines/window/sdl/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/end_cleanup.h"

namespace vl {
namespace {

std::atomic<bool> window_gone{false};

Window watched = 0;
Display* watched_display = nullptr;

// Requests on a window another client destroyed fail (BadWindow, BadDrawable, on the window or
// on what SDL and GL made in it). SDL puts handlers of its own around the requests where it
// expects such errors, so one that reaches this handler means the window is gone. Any other
// error is a request the server refused: said and left, as SDL goes on without its effect; Xlib's
// own handler would end the program with status 1.
int on_x_error(Display* display, XErrorEvent* error) {
  const bool about_a_window = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (watched == 0 && about_a_window) return 0;  // what is left of a window we closed ourselves
  if (window_gone.load() || error->error_code == BadWindow || error->error_code == BadDrawable ||
      (watched != 0 && error->resourceid == watched)) {
    window_gone.store(true);
    return 0;
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "valounari: the X server refused a request (%s; request %d.%d)\n", text,
               error->request_code, error->minor_code);
  return 0;
}

void on_io_error_exit(Display*, void*) {}

// Returning is allowed (libX11 1.7 and later) once the exit handler below returns too: Xlib then
// marks the connection broken and fails every later call on it at once. That handler belongs to
// one connection and Xlib takes it before it calls this one, so on a connection it was not set
// for (SDL's, lost while the window is still being made) Xlib ends the process next, with status
// 1 and nothing said. The program ends here instead, as when there is no display: said, the
// files being written cleaned up, status 0.
int on_io_error(Display* display) {
  window_gone.store(true);
  if (display == watched_display) return 0;
  std::fputs(watched_display == nullptr
                 ? "valounari: the X server went away before the window showed\n"
                 : "valounari: the X server went away\n",
             stderr);
  end_cleanup().run();
  _exit(0);
}

}  // namespace

void install_x11_handlers() {
  // SDL's X11 video puts a handler of its own in front of this one and gives this one back as it
  // closes its connections, when errors about a window closed just before can still arrive.
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
}

void watch_x11_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  // Called again once the renderer is made: making it may have made the X window anew.
  watched = info.info.x11.window;
  if (watched_display == info.info.x11.display) return;
  watched_display = info.info.x11.display;
  XSetIOErrorExitHandler(watched_display, on_io_error_exit, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11_window_destroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || watched == 0 || x.xdestroywindow.window != watched) return false;
  window_gone.store(true);
  return true;
}

void unwatch_x11_window() {
  watched = 0;
}

void x11_check_connection() {
  if (watched_display != nullptr && !window_gone.load()) XSync(watched_display, False);
}

int x11_connection_fd() {
  if (watched == 0 || watched_display == nullptr || window_gone.load()) return -1;
  return ConnectionNumber(watched_display);
}

bool x11_window_lost() {
  return window_gone.load();
}

}  // namespace vl
