// A graphics driver that resets under the program, preloaded (LD_PRELOAD) by
// tests/window_render_reset_test.sh. X never resets SDL's renderer, so this stands in for the
// drivers that do (Direct3D after a device loss, GL ES after a lost context): once the file named
// by VL_RESET_TRIGGER appears, holding "device" or "targets", the main thread's next look at
// SDL's events finds the window's contents gone (painted magenta and presented) and the event
// that says so. After a device reset every texture made before it is lost, as SDL's Direct3D
// renderer leaves them: locking or updating one fails, and drawing one draws magenta.
// "lock" makes texture locks fail (as a driver short of memory does) until the next "expose",
// each adding a byte to the file VL_RESET_TRIGGER.failed; "expose" paints over the window the
// same way as a reset and sends the window's expose event.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// SDL's own function. The program opens SDL with its window's module, out of the global scope
// that RTLD_NEXT looks in: ask the library itself, loaded by then.
static void* sdl_function(const char* name) {
  static void* sdl;
  if (sdl == NULL) sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  void* function = sdl != NULL ? dlsym(sdl, name) : NULL;
  if (function == NULL) {
    fprintf(stderr, "render_reset_shim: no %s in SDL\n", name);
    abort();
  }
  return function;
}
#define REAL(name) ((__typeof__(&name))sdl_function(#name))

// The textures made and not destroyed, and which of them a device reset took.
enum { MaxTextures = 64 };
static SDL_Texture* made[MaxTextures];
static int made_lost[MaxTextures];
static int made_count;
static SDL_Renderer* window_renderer;
static SDL_Window* window_of_renderer;
static int locks_fail;

static int is_lost(SDL_Texture* texture) {
  for (int i = 0; i < made_count; ++i)
    if (made[i] == texture) return made_lost[i];
  return 0;
}

static void paint_garbage(SDL_Renderer* renderer) {
  Uint8 r, g, b, a;
  REAL(SDL_GetRenderDrawColor)(renderer, &r, &g, &b, &a);
  REAL(SDL_SetRenderDrawColor)(renderer, 255, 0, 255, 255);
  REAL(SDL_RenderFillRect)(renderer, NULL);
  REAL(SDL_SetRenderDrawColor)(renderer, r, g, b, a);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  SDL_Renderer* renderer = REAL(SDL_CreateRenderer)(window, index, flags);
  if (renderer != NULL) {
    window_renderer = renderer;
    window_of_renderer = window;
  }
  return renderer;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  SDL_Texture* texture = REAL(SDL_CreateTexture)(renderer, format, access, w, h);
  if (texture != NULL && made_count < MaxTextures) {
    made[made_count] = texture;
    made_lost[made_count++] = 0;
  }
  return texture;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
  for (int i = 0; i < made_count; ++i) {
    if (made[i] != texture) continue;
    made[i] = made[--made_count];
    made_lost[i] = made_lost[made_count];
    break;
  }
  REAL(SDL_DestroyTexture)(texture);
}

int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
  if (is_lost(texture)) return REAL(SDL_SetError)("the texture was lost in a device reset");
  if (locks_fail) {
    char failed[4096];
    snprintf(failed, sizeof failed, "%s.failed", getenv("VL_RESET_TRIGGER"));
    FILE* file = fopen(failed, "a");
    if (file != NULL) {
      fputc('x', file);
      fclose(file);
    }
    return REAL(SDL_SetError)("out of memory for the lock");
  }
  return REAL(SDL_LockTexture)(texture, rect, pixels, pitch);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  if (is_lost(texture)) return REAL(SDL_SetError)("the texture was lost in a device reset");
  return REAL(SDL_UpdateTexture)(texture, rect, pixels, pitch);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* from,
                   const SDL_Rect* to) {
  if (is_lost(texture)) {
    paint_garbage(renderer);
    return 0;
  }
  return REAL(SDL_RenderCopy)(renderer, texture, from, to);
}

// What the trigger file asks for, if anything: the event that says so, after the loss.
static Uint32 take_trigger(void) {
  const char* trigger = getenv("VL_RESET_TRIGGER");
  if (trigger == NULL || window_renderer == NULL) return 0;
  FILE* file = fopen(trigger, "r");
  if (file == NULL) return 0;
  char kind[16] = "";
  const int read = fscanf(file, "%15s", kind);
  fclose(file);
  if (read != 1) return 0;  // still being written
  unlink(trigger);
  locks_fail = strcmp(kind, "lock") == 0 || (locks_fail && strcmp(kind, "expose") != 0);
  if (locks_fail) return 0;
  if (strcmp(kind, "expose") == 0) return SDL_WINDOWEVENT;
  const int device = strcmp(kind, "device") == 0;
  if (device)
    for (int i = 0; i < made_count; ++i) made_lost[i] = 1;
  return device ? SDL_RENDER_DEVICE_RESET : SDL_RENDER_TARGETS_RESET;
}

static int deliver_trigger(SDL_Event* event) {
  const Uint32 type = take_trigger();
  if (type == 0) return 0;
  paint_garbage(window_renderer);
  REAL(SDL_RenderPresent)(window_renderer);
  memset(event, 0, sizeof *event);
  event->type = type;
  event->common.timestamp = REAL(SDL_GetTicks)();
  if (type == SDL_WINDOWEVENT) {
    event->window.windowID = REAL(SDL_GetWindowID)(window_of_renderer);
    event->window.event = SDL_WINDOWEVENT_EXPOSED;
  }
  return 1;
}

int SDL_PollEvent(SDL_Event* event) {
  if (event != NULL && deliver_trigger(event)) return 1;
  return REAL(SDL_PollEvent)(event);
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  if (event != NULL && deliver_trigger(event)) return 1;
  return REAL(SDL_WaitEventTimeout)(event, timeout);
}
