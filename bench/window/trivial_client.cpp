// The yardstick for the window's key-to-picture time: a plain SDL client that shows a 640 x 480
// picture of 16 palette indices the way the window does (SDL's software renderer without
// framebuffer acceleration where there is no GPU, a streaming texture in the window's pixel
// format that the indexed picture is expanded into, scaled into the window) and, at every key
// pressed, draws a square in it and shows it again, all on one thread. It expands the whole
// picture and clears the window at every key, which the window does not: that is the plain way.
//   valounari-trivial-client [SCALE]
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int Width = 640, Height = 480;

void show(SDL_Renderer* renderer, SDL_Texture* texture, const std::uint8_t* picture,
          const std::array<Uint32, 16>& colours) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
    const std::uint8_t* src = picture + y * Width;
    for (int x = 0; x < Width; ++x) row[x] = colours[src[x] & 0x0F];
  }
  SDL_UnlockTexture(texture);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::atoi(argv[1]) : 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("valounari-trivial-client", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, Width * scale, Height * scale, 0);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer == nullptr) return 1;
  SDL_RenderSetLogicalSize(renderer, Width, Height);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  // A texture in the window's own format where the renderer takes one, as the window makes it.
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_RendererInfo info{};
  const Uint32 own = SDL_GetWindowPixelFormat(window);
  if (SDL_PIXELTYPE(own) == SDL_PIXELTYPE_PACKED32 && SDL_GetRendererInfo(renderer, &info) == 0)
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (info.texture_formats[i] == own) format = own;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, Width, Height);
  SDL_PixelFormat* pixel_format = SDL_AllocFormat(format);
  if (texture == nullptr || pixel_format == nullptr) return 1;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  std::array<Uint32, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const auto grey = static_cast<Uint8>(i * 0x0F);
    colours[i] = SDL_MapRGB(pixel_format, grey, grey, grey);
  }
  SDL_FreeFormat(pixel_format);
  static std::array<std::uint8_t, Width * Height> picture{};
  show(renderer, texture, picture.data(), colours);
  int square = 0;
  for (SDL_Event event; SDL_WaitEvent(&event) != 0;) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
      show(renderer, texture, picture.data(), colours);
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) continue;
    // A 24-pixel square one step along, as a move draws one.
    const int x0 = 40 + (square % 20) * 28, y0 = 40 + (square / 20 % 14) * 28;
    for (int y = y0; y < y0 + 24; ++y)
      for (int x = x0; x < x0 + 24; ++x) picture[static_cast<std::size_t>(y * Width + x)] = 9;
    ++square;
    show(renderer, texture, picture.data(), colours);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
