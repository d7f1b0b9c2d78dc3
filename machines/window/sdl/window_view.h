// The window that shows the 640 x 480 indexed picture: integer-scaled, square pixels, black bars.
// Main thread only.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "machines/window/core/frame_handover.h"
#include "platform/machine.h"

namespace vl {

class WindowView {
 public:
  WindowView() = default;
  ~WindowView() { close(); }
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // `scale` 0 takes the largest whole scale that fits the desktop; a larger one than fits is cut
  // down to it, with `note` set to say so. False (with `error` set) when no window can be had.
  bool open(int scale, bool fullscreen, std::string* error, std::string* note);
  void close();
  // Forgets the window without a call to SDL (its display connection is gone).
  void abandon() {
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  bool is_open() const { return window_ != nullptr; }
  void toggle_fullscreen();
  void set_title(const std::string& title);
  void hide();

  // Expands the picture through its palette and shows it; with vsync this waits for the display.
  // `before` is the picture shown last: only the rows that differ from it are expanded again.
  void show(const Picture& picture, const Picture& before);
  // SDL reset the renderer. A device reset loses every texture: the picture's is made anew and
  // `picture`, the one shown last, expanded into it whole. A targets reset loses only what was
  // drawn into the window, which is drawn again.
  void renderer_reset(bool device, const Picture& picture);
  // Shows `picture`, the one shown last, again (after the window was exposed or resized); when
  // it never reached the texture (a lock that failed) it is expanded into it whole first.
  void redraw(const Picture& picture);
  // Whether presenting waits for the display's refresh by itself.
  bool has_vsync() const { return vsync_; }
  // The display's refresh period in nanoseconds (60 Hz when it does not say).
  std::int64_t refresh_period_ns() const;

 private:
  void show_pointer_by_mode();
  // The streaming texture the picture is expanded into, empty; false when SDL has none.
  bool make_texture();
  // Whether the picture covers every pixel the renderer draws: a window of the picture's
  // size times the scale, with no bars.
  bool picture_fills_window() const;
  // Draws the texture, or black before a picture is in it, and presents.
  void present();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;  // the texture's
  std::array<Rgb6, 16> mapped_palette_{};
  std::array<Uint32, 16> colours_{};  // mapped_palette_ in the texture's format, when mapped_
  bool mapped_ = false;
  bool vsync_ = false;
  bool shown_ = false;   // a picture was given to show
  bool filled_ = false;  // the texture holds the picture last given
};

}  // namespace vl
