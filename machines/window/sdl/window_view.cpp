#include "machines/window/sdl/window_view.h"

#include <algorithm>
#include <string>

#include "machines/window/core/changed_rows.h"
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

// The window's own format when the renderer takes it for a texture and it is 32 bits a pixel, so
// that presenting copies the texture rather than converting every pixel; ARGB8888 otherwise.
Uint32 texture_format(SDL_Window* window, SDL_Renderer* renderer) {
  const Uint32 own = SDL_GetWindowPixelFormat(window);
  SDL_RendererInfo info{};
  if (SDL_PIXELTYPE(own) == SDL_PIXELTYPE_PACKED32 && SDL_GetRendererInfo(renderer, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (info.texture_formats[i] == own) return own;
  }
  return SDL_PIXELFORMAT_ARGB8888;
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
    format_ = texture_format(window_, renderer_);
    make_texture();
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
  present();
  return true;
}

bool WindowView::make_texture() {
  texture_ =
      SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  filled_ = false;
  if (texture_ == nullptr) return false;
  // The picture is opaque: drawn over whatever was there, with no blending to work out.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  return true;
}

void WindowView::renderer_reset(bool device, const Picture& picture) {
  if (renderer_ == nullptr) return;
  if (device) {
    // SDL keeps the lost texture's handle until it is destroyed; nothing drawn with it shows.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    make_texture();
  }
  redraw(picture);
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
  filled_ = false;
  mapped_ = false;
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

void WindowView::show(const Picture& picture, const Picture& before) {
  shown_ = true;
  // A texture that could not be made again after a reset is asked for at every picture.
  if (texture_ == nullptr && (renderer_ == nullptr || !make_texture())) return;
  if (!mapped_ || picture.palette != mapped_palette_) {
    SDL_PixelFormat* format = SDL_AllocFormat(format_);
    if (format == nullptr) {
      filled_ = false;  // this picture never reached the texture: the next one fills it whole
      return;
    }
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const Rgb6 c = picture.palette[i];
      colours_[i] = SDL_MapRGB(format, to_8bit(c.r), to_8bit(c.g), to_8bit(c.b));
    }
    SDL_FreeFormat(format);
    mapped_palette_ = picture.palette;
    mapped_ = true;
  }
  const RowSpan rows = filled_ ? changed_rows(before, picture) : RowSpan{0, ScreenHeight};
  if (rows.count > 0) {
    // Every pixel of the rows locked is written: what a lock gives need not hold the old ones.
    const SDL_Rect area{0, rows.first, ScreenWidth, rows.count};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) {
      filled_ = false;
      return;
    }
    for (int y = 0; y < rows.count; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
      expand_indices(&picture.pixels[static_cast<std::size_t>((rows.first + y) * ScreenWidth)],
                     ScreenWidth, colours_, row);
    }
    SDL_UnlockTexture(texture_);
  }
  filled_ = true;
  present();
}

bool WindowView::picture_fills_window() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
  return w % ScreenWidth == 0 && h % ScreenHeight == 0 && w / ScreenWidth == h / ScreenHeight;
}

void WindowView::redraw(const Picture& picture) {
  // What the texture holds would be an older picture: the one wanted is tried again instead.
  if (shown_ && !filled_) return show(picture, picture);
  present();
}

void WindowView::present() {
  if (renderer_ == nullptr) return;
  // The bars around the picture stay black; a picture over the whole window leaves none, and
  // clearing would only write every pixel once more.
  if (!filled_ || !picture_fills_window()) SDL_RenderClear(renderer_);
  if (filled_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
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
