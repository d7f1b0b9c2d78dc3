/*
 * Asks the Wayland compositor, over a short connection of its own, whether a seat has a keyboard.
 * The registry listener binds each seat and the seat listener notes its capabilities in a
 * SeatCheck; both run inside the roundtrips of wayland_seat_has_keyboard(). A build without the
 * Wayland client simply answers true.
 */
#include "machines/window/sdl/wayland_seat.h"

#if VL_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <vector>
#endif

namespace vl {

#if VL_HAVE_WAYLAND_CLIENT
namespace {

struct SeatCheck {
  std::vector<wl_seat*> seats;
  bool keyboard = false;
};

void on_capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
  // The flag is only ever raised, so a seat without a keyboard cannot undo another's.
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0)
    static_cast<SeatCheck*>(data)->keyboard = true;
}

void on_seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener SeatListener = {on_capabilities, on_seat_name};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) != 0) return;
  auto* check = static_cast<SeatCheck*>(data);
  // Version 1 already reports capabilities. The name event came with version 2, so on_seat_name()
  // just fills its place in the listener.
  auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  wl_seat_add_listener(seat, &SeatListener, check);
  check->seats.push_back(seat);
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener = {on_global, on_global_remove};

}  // namespace

bool wayland_seat_has_keyboard() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return true;
  SeatCheck check;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &check);
  // The first answer lists the globals (the seats among them), the second their capabilities.
  const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
  // Seats and registry belong to the connection, so they go before it is closed.
  for (wl_seat* seat : check.seats) wl_seat_destroy(seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  // Only a compositor that answered and showed no keyboard gives false.
  return !answered || check.keyboard;
}
#else
bool wayland_seat_has_keyboard() {
  return true;
}
#endif

}  // namespace vl
