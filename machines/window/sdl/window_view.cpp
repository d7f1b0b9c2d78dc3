#include "machines/window/sdl/window_view.h"

#include <algorithm>
#include <string>

#include "machines/window/core/picture_expand.h"
#include "machines/window/sdl/renderer_choice.h"
#include "machines/window/sdl/window_icon.h"
#include "machines/window/sdl/x11_watch.h"

namespace vl {
namespace {

// The icon drawn from the title; a window without it still plays.
void set_icon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(WindowIconRgba), WindowIconSide, WindowIconSide, 32,
      WindowIconSide * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

int fitting_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
  // Leave room for the window's title bar.
  constexpr int TitleBar = 40;
  return std::max(1, std::min(usable.w / ScreenWidth, (usable.h - TitleBar) / ScreenHeight));
}

}  // namespace

bool WindowView::open(int scale, bool fullscreen, std::string* error, std::string* note) {
  const int fits = fitting_scale();  // 0: the display does not say
  if (scale <= 0) {
    scale = std::max(fits, 1);
  } else if (fits > 0 && scale > fits) {
    *note = "--scale " + std::to_string(scale) + " does not fit the screen; using " +
            std::to_string(fits);
    scale = fits;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("valounari", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * scale, ScreenHeight * scale, flags);
  if (window_ != nullptr) set_icon(window_);
  if (window_ != nullptr) {
    watch_x11_window(window_);
    renderer_ = create_renderer(window_);
  }
  if (renderer_ != nullptr) {
    SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
    SDL_RendererInfo info{};
    vsync_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  if (texture_ == nullptr) {
    *error = SDL_GetError();
    close();
    return false;
  }
  // Only now: making the renderer may make the window anew, and the hint would be lost with it.
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
  watch_x11_window(window_);
  show_pointer_by_mode();
  // The picture starts black, as the display does when it switches mode.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  redraw();
  return true;
}

void WindowView::close() {
  if (window_ != nullptr) unwatch_x11_window();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shown_ = false;
}

void WindowView::hide() {
  if (window_ != nullptr) SDL_HideWindow(window_);
}

void WindowView::toggle_fullscreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  show_pointer_by_mode();
}

void WindowView::show_pointer_by_mode() {
  // In full screen the pointer would only stand over the picture.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

void WindowView::set_title(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void WindowView::show(const Picture& picture) {
  if (texture_ == nullptr) return;
  std::array<Uint32, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb6 c = picture.palette[i];
    colours[i] =
        0xFF000000u | Uint32{to_8bit(c.r)} << 16 | Uint32{to_8bit(c.g)} << 8 | Uint32{to_8bit(c.b)};
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < ScreenHeight; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
    expand_indices(&picture.pixels[static_cast<std::size_t>(y * ScreenWidth)], ScreenWidth, colours,
                   row);
  }
  SDL_UnlockTexture(texture_);
  shown_ = true;
  redraw();
}

void WindowView::redraw() {
  if (renderer_ == nullptr) return;
  SDL_RenderClear(renderer_);  // the bars around the picture stay black
  if (shown_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

std::int64_t WindowView::refresh_period_ns() const {
  SDL_DisplayMode mode{};
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
  int hz = 60;
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  return 1'000'000'000 / hz;
}

}  // namespace vl
