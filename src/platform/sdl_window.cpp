// The game window on SDL2 and the copy of a page into its surface.
#include "platform/sdl_window.h"

#include "platform/screen.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* WindowTitle = "Fairway Havoc";
constexpr int PageRowBytes = ScreenWidth * static_cast<int>(sizeof(uint32_t));

SDL_Window* window = nullptr;

bool isMemoryOnly(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool driverWasAskedFor() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && *asked;
}

} // namespace

bool sdlWindowOpen() {
  if (window) return true;
  // Left on, SDL puts the window surface on OpenGL, which without a GPU is a CPU renderer
  // costing milliseconds and a hundred megabytes; the plain surface costs microseconds.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window's class (X11) and app id (Wayland) name the desktop entry, for its icon.
  setenv("SDL_VIDEO_X11_WMCLASS", FAIRWAY_APP_ID, 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // With no display SDL falls back to a window kept only in memory, which nobody could see or
  // type into; that is for tests, which ask for it by name.
  if (!driverWasAskedFor() && isMemoryOnly(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display (is DISPLAY or WAYLAND_DISPLAY set?)");
    return false;
  }
  window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            ScreenWidth, ScreenHeight, SDL_WINDOW_SHOWN);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Keys are read as held or not; composed text is never wanted.
  SDL_StopTextInput();
  return true;
}

void sdlWindowClose() {
  if (!window) return;
  SDL_DestroyWindow(window);
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool sdlWindowIsOpen() {
  return window != nullptr;
}

const char* sdlWindowError() {
  return SDL_GetError();
}

const char* sdlWindowDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

bool sdlWindowPresent(const uint32_t* pixels) {
  if (!window) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  const int width = surface->w < ScreenWidth ? surface->w : ScreenWidth;
  const int height = surface->h < ScreenHeight ? surface->h : ScreenHeight;
  if (width <= 0 || height <= 0) return false;
  const bool mustLock = SDL_MUSTLOCK(surface);
  if (mustLock && SDL_LockSurface(surface) != 0) return false;
  char* target = static_cast<char*>(surface->pixels);
  if (surface->format->format != SDL_PIXELFORMAT_XRGB8888) {
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_XRGB8888, pixels, PageRowBytes,
                      surface->format->format, target, surface->pitch);
  } else if (surface->pitch == PageRowBytes && width == ScreenWidth) {
    std::memcpy(target, pixels, static_cast<size_t>(height) * PageRowBytes);
  } else {
    for (int y = 0; y < height; ++y)
      std::memcpy(target + static_cast<size_t>(y) * surface->pitch, pixels + y * ScreenWidth,
                  static_cast<size_t>(width) * sizeof(uint32_t));
  }
  if (mustLock) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurface(window) == 0;
}

uint32_t sdlWindowPixel(int x, int y) {
  if (!window) return 0;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
  const int bytes = surface->format->BytesPerPixel;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return 0;
  const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) +
                      static_cast<size_t>(y) * surface->pitch + static_cast<size_t>(x) * bytes;
  uint32_t raw = 0;
  std::memcpy(&raw, at, static_cast<size_t>(bytes) <= sizeof raw ? bytes : sizeof raw);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(raw, surface->format, &r, &g, &b);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

SDL_Window* sdlWindowHandle() {
  return window;
}
