// Key to picture as the X server sees it: presses a key with XTest and times how long the window
// takes to be damaged (drawn into) after it. One line per key: the milliseconds, or "none" when
// no drawing came within the wait. With --against, every key goes to both windows in turn (the
// input focus moved to each before its press, which of the two goes first alternating), so that
// both meet the same load; each line then holds the window's time and the other's.
//   valounari-key-to-damage WINDOW_ID KEYSYM... [--against WINDOW_ID] [--gap MS] [--wait MS]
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

// Takes every event waiting; true when one is a damage of `window`.
bool drain(Display* display, int damage_event, Window window) {
  bool damaged = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damage_event + XDamageNotify &&
        reinterpret_cast<XDamageNotifyEvent*>(&event)->drawable == window)
      damaged = true;
  }
  return damaged;
}

// Waits until `window` is damaged or `until`; true when it was.
bool wait_damage(Display* display, int damage_event, Window window, Clock::time_point until) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    if (drain(display, damage_event, window)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

struct Probe {
  Display* display;
  int damage_event;
  int gap_ms, wait_ms;

  // Presses `code` in `window` (given the focus first when `focus`); the milliseconds to its
  // damage, or a negative number when none came.
  double press(Window window, Damage damage, KeyCode code, bool focus) const {
    if (focus) XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    drain(display, damage_event, window);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    const Clock::time_point pressed = Clock::now();
    const bool damaged =
        wait_damage(display, damage_event, window, pressed + std::chrono::milliseconds(wait_ms));
    const std::chrono::duration<double, std::milli> took = Clock::now() - pressed;
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return damaged ? took.count() : -1;
  }
};

void print_time(double ms, const char* end) {
  if (ms >= 0) {
    std::printf("%.3f%s", ms, end);
  } else {
    std::printf("none%s", end);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s WINDOW_ID KEYSYM... [--against WINDOW_ID] [--gap MS] [--wait MS]\n",
                 argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Window against = 0;
  std::vector<std::string> keys;
  int gap_ms = 150, wait_ms = 100;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gap") == 0 && i + 1 < argc) {
      gap_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc) {
      wait_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc) {
      against = std::strtoul(argv[++i], nullptr, 0);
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
  const Probe probe{display, damage_event, gap_ms, wait_ms};
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  const Damage other = against != 0 ? XDamageCreate(display, against, XDamageReportNonEmpty) : 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const KeySym sym = XStringToKeysym(keys[k].c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      std::fprintf(stderr, "no key %s\n", keys[k].c_str());
      return 2;
    }
    if (against == 0) {
      print_time(probe.press(window, damage, code, false), "\n");
    } else if (k % 2 == 0) {
      const double mine = probe.press(window, damage, code, true);
      print_time(mine, " ");
      print_time(probe.press(against, other, code, true), "\n");
    } else {
      const double theirs = probe.press(against, other, code, true);
      print_time(probe.press(window, damage, code, true), " ");
      print_time(theirs, "\n");
    }
    std::fflush(stdout);
  }
  if (other != 0) XDamageDestroy(display, other);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
