// The game window on SDL2: its size, the whole-multiple scale and letterbox, fullscreen, and
// what it shows (a page, or the paused picture over the last one).
#include "platform/sdl/sdl_window.h"

#include "platform/sdl/notices.h"
#include "platform/sdl/overlay.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/widen.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* WindowTitle = "Fairway Havoc";
constexpr const char* IconFile = "art/gui/icon.bmp";
constexpr int MaxScale = MaxWindowScale;

SDL_Window* window = nullptr;

// Carried from window to window, so that every run opens the window as the last one left it.
bool placed = false;
bool fullscreen = false;
int windowedWidth = ScreenWidth;
int windowedHeight = ScreenHeight;

// What is shown: the last page presented, and over it the paused picture when that is on.
const uint32_t* shownPage = nullptr;
bool overlayOn = false;
uint32_t overlayPage[PagePixels];

// The surface the page was last drawn into; anything else needs the bars painted black.
SDL_Surface* paintedSurface = nullptr;
int paintedWidth = 0;
int paintedHeight = 0;

// One page row widened, small enough to stay in the cache while it is copied out.
uint32_t widenedRow[ScreenWidth * MaxScale];

bool isMemoryOnly(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool driverWasAskedFor() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && *asked;
}

int clampScale(int scale) {
  return scale < 1 ? 1 : (scale > MaxScale ? MaxScale : scale);
}

// The largest whole multiple of the page that fits the desktop's usable area, at least 1.
int fittingScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int byWidth = usable.w / ScreenWidth;
  int byHeight = usable.h / ScreenHeight;
  return clampScale(byWidth < byHeight ? byWidth : byHeight);
}

void placeFirstWindow() {
  if (placed) return;
  placed = true;
  fullscreen = settings.fullscreen;
  int scale = settings.scale > 0 ? clampScale(settings.scale) : fittingScale();
  windowedWidth = ScreenWidth * scale;
  windowedHeight = ScreenHeight * scale;
}

void rememberWindowedSize() {
  if (!window || fullscreen) return;
  SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
}

struct Placement {
  int scale;
  int left, top;      // where page pixel (0, 0) lands, may be negative when cut
  int x0, y0, x1, y1; // the page pixels that land inside the surface
};

Placement placementIn(int width, int height) {
  Placement p{};
  int byWidth = width / ScreenWidth;
  int byHeight = height / ScreenHeight;
  p.scale = clampScale(byWidth < byHeight ? byWidth : byHeight);
  p.left = (width - ScreenWidth * p.scale) / 2;
  p.top = (height - ScreenHeight * p.scale) / 2;
  // Only a surface smaller than the page cuts it (at scale 1): keep its middle.
  p.x0 = p.left < 0 ? -p.left : 0;
  p.y0 = p.top < 0 ? -p.top : 0;
  p.x1 = p.left + ScreenWidth > width ? width - p.left : ScreenWidth;
  p.y1 = p.top + ScreenHeight > height ? height - p.top : ScreenHeight;
  return p;
}

// Every page row is widened once into each of its rows of the surface.
void drawScaled(SDL_Surface* surface, const Placement& p, const uint32_t* pixels) {
  const int bytesPerPixel = surface->format->BytesPerPixel;
  const bool native = surface->format->format == SDL_PIXELFORMAT_XRGB8888;
  const int count = p.x1 - p.x0;
  char* base = static_cast<char*>(surface->pixels);
  for (int y = p.y0; y < p.y1; ++y) {
    char* first = base + static_cast<size_t>(p.top + y * p.scale) * surface->pitch +
                  static_cast<size_t>(p.left + p.x0 * p.scale) * bytesPerPixel;
    const uint32_t* source = pixels + y * ScreenWidth + p.x0;
    if (!native) {
      widenRow(widenedRow, source, count, p.scale);
      for (int copy = 0; copy < p.scale; ++copy)
        SDL_ConvertPixels(count * p.scale, 1, SDL_PIXELFORMAT_XRGB8888, widenedRow,
                          count * p.scale * static_cast<int>(sizeof(uint32_t)),
                          surface->format->format,
                          first + static_cast<size_t>(copy) * surface->pitch, surface->pitch);
      continue;
    }
    widenRowsAround(first, static_cast<size_t>(surface->pitch), source, count, p.scale, widenedRow);
  }
  finishRowsAround();
}

bool show(const uint32_t* pixels) {
  if (!window || !pixels) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return false;
  if (surface->format->BytesPerPixel < 1 || surface->format->BytesPerPixel > 4) return false;
  const Placement p = placementIn(surface->w, surface->h);
  if (p.x0 >= p.x1 || p.y0 >= p.y1) return false;
  const bool repaint =
      surface != paintedSurface || surface->w != paintedWidth || surface->h != paintedHeight;
  const bool mustLock = SDL_MUSTLOCK(surface);
  if (mustLock && SDL_LockSurface(surface) != 0) return false;
  // A new or resized surface holds anything: the bars around the page start black.
  if (repaint) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  drawScaled(surface, p, pixels);
  if (mustLock) SDL_UnlockSurface(surface);
  drawNotices(surface, p.left, p.top, p.scale);
  paintedSurface = surface;
  paintedWidth = surface->w;
  paintedHeight = surface->h;
  if (repaint) return SDL_UpdateWindowSurface(window) == 0;
  SDL_Rect page{p.left + p.x0 * p.scale, p.top + p.y0 * p.scale, (p.x1 - p.x0) * p.scale,
                (p.y1 - p.y0) * p.scale};
  return SDL_UpdateWindowSurfaceRects(window, &page, 1) == 0;
}

// The pack's own icon, magenta as clear as in every sprite; a pack without one leaves the
// desktop's default.
void setIcon() {
  SDL_Surface* icon = SDL_LoadBMP(IconFile);
  if (!icon) return;
  SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, 0xFF, 0x00, 0xFF));
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

} // namespace

bool sdlWindowOpen() {
  if (window) return true;
  // Left on, SDL puts the window surface on OpenGL, which without a GPU is a CPU renderer
  // costing milliseconds and a hundred megabytes; the plain surface costs microseconds.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Ctrl+C and SIGTERM end the game as they do elsewhere, rather than becoming a quit event
  // that ends only the run and leaves the game waiting at its table.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
  placeFirstWindow();
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            windowedWidth, windowedHeight, flags);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetWindowMinimumSize(window, ScreenWidth, ScreenHeight);
  setIcon();
  // Keys are read as held or not; composed text is never wanted.
  SDL_StopTextInput();
  return true;
}

void sdlWindowClose() {
  if (!window) return;
  rememberWindowedSize();
  SDL_DestroyWindow(window);
  window = nullptr;
  shownPage = nullptr;
  overlayOn = false;
  paintedSurface = nullptr;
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
  shownPage = pixels;
  overlayOn = false;
  return show(pixels);
}

bool sdlWindowShowPaused(bool on) {
  if (!window) return false;
  overlayOn = on;
  if (on) drawDimmedWithWord(overlayPage, shownPage, "PAUSED");
  return sdlWindowRefresh();
}

bool sdlWindowRefresh() {
  // After a resize or an exposure the whole window is painted again, bars included.
  paintedSurface = nullptr;
  return show(overlayOn ? overlayPage : shownPage);
}

void sdlWindowToggleFullscreen() {
  if (!window) {
    fullscreen = !fullscreen;
    return;
  }
  rememberWindowedSize();
  Uint32 flag = fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window, flag) != 0) return;
  fullscreen = !fullscreen;
  // Not every video driver gives the window its size back by itself.
  if (!fullscreen) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
  sdlWindowRefresh();
}

bool sdlWindowIsFullscreen() {
  return fullscreen;
}

void sdlWindowResize(int width, int height) {
  if (!window || fullscreen) return;
  SDL_SetWindowSize(window, width, height);
  rememberWindowedSize();
  sdlWindowRefresh();
}

void sdlWindowSurfaceSize(int* width, int* height) {
  *width = *height = 0;
  if (!window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  *width = surface->w;
  *height = surface->h;
}

int sdlWindowWindowedScale() {
  rememberWindowedSize();
  return placementIn(windowedWidth, windowedHeight).scale;
}

int sdlWindowScale() {
  int width = 0, height = 0;
  sdlWindowSurfaceSize(&width, &height);
  return width > 0 ? placementIn(width, height).scale : 0;
}

void sdlWindowAllowScreenSaver(bool allowed) {
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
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

void sdlWindowForgetPlacement() {
  placed = false;
  fullscreen = false;
  windowedWidth = ScreenWidth;
  windowedHeight = ScreenHeight;
}
