// Which SDL renderer draws the window. Main thread only.
#pragma once

#include <SDL.h>

namespace vl {

// With a GPU, an accelerated renderer (with vsync when it has it). Without one, SDL's GL
// renderers run on Mesa's software rasteriser, about 90 MB and 30 threads for a picture that
// changes a few times a second; then SDL's software renderer writes straight into the window's
// image instead. SDL_RENDER_DRIVER, when set, chooses as SDL documents it.
SDL_Renderer* create_renderer(SDL_Window* window);

}  // namespace vl
