#include "machines/window/sdl/renderer_choice.h"

#include <glob.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vl {
namespace {

// A GPU that GL could use: a DRM render node or NVIDIA's device that this process may open,
// unless LIBGL_ALWAYS_SOFTWARE turns it away.
bool has_gpu() {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software != nullptr && *software != '\0' && std::strcmp(software, "0") != 0) return false;
  if (access("/dev/nvidia0", R_OK | W_OK) == 0) return true;
  glob_t nodes{};
  bool found = false;
  if (glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0) {
    for (std::size_t i = 0; i < nodes.gl_pathc && !found; ++i)
      found = access(nodes.gl_pathv[i], R_OK | W_OK) == 0;
  }
  globfree(&nodes);
  return found;
}

}  // namespace

SDL_Renderer* create_renderer(SDL_Window* window) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((chosen == nullptr || *chosen == '\0') && !has_gpu()) {
    // Without this SDL would put the window's image behind a GL texture after all.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
      return renderer;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  return renderer;
}

}  // namespace vl
