// Key to picture as the X server sees it: presses a key with XTest and times how long the window
// takes to be damaged (drawn into) after it. One line per key: the milliseconds, or "none" when
// no drawing came within the wait.
//   valounari-key-to-damage WINDOW_ID KEYSYM... [--gap MS] [--wait MS]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Takes every event waiting; true when one is a damage of the window.
bool drain(Display* display, int damage_event) {
  bool damaged = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damage_event + XDamageNotify) damaged = true;
  }
  return damaged;
}

// Waits until the window is damaged or `until`; true when it was.
bool wait_damage(Display* display, int damage_event, Clock::time_point until) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    if (drain(display, damage_event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WINDOW_ID KEYSYM... [--gap MS] [--wait MS]\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  std::vector<std::string> keys;
  int gap_ms = 150, wait_ms = 100;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gap") == 0 && i + 1 < argc) {
      gap_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc) {
      wait_ms = std::atoi(argv[++i]);
    } else {
      keys.emplace_back(argv[i]);
    }
  }
  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0, damage_error = 0, major = 0, minor = 0, xtest_event = 0, xtest_error = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
    std::fprintf(stderr, "no X display with the DAMAGE and XTEST extensions\n");
    return 2;
  }
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  for (const std::string& name : keys) {
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      std::fprintf(stderr, "no key %s\n", name.c_str());
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    drain(display, damage_event);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    const Clock::time_point pressed = Clock::now();
    const bool damaged =
        wait_damage(display, damage_event, pressed + std::chrono::milliseconds(wait_ms));
    const std::chrono::duration<double, std::milli> took = Clock::now() - pressed;
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    if (damaged) {
      std::printf("%.3f\n", took.count());
    } else {
      std::printf("none\n");
    }
    std::fflush(stdout);
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
