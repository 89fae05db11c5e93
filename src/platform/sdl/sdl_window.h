// platform/sdl/: the SDL2 backend, the only room of the game that includes SDL.
// The game window on SDL2: its size, scale, letterbox and fullscreen, and what it shows. Used by
// the real backend, and by the present benchmark, which measures exactly what the game does.
#pragma once

#include <cstdint>

struct SDL_Window;

// Starts SDL's video and opens the window; false (and SDL's reason in sdlWindowError) when there
// is no display. The first window takes its size from the settings (the scale asked for, or the
// largest whole multiple of 640x480 that fits the desktop) and its fullscreen; later windows open
// as the last one was left.
bool sdlWindowOpen();
// Closes the window and SDL's video; other SDL subsystems (audio) stay as they are.
void sdlWindowClose();
bool sdlWindowIsOpen();
const char* sdlWindowError();
// The SDL video driver in use ("x11", "wayland", "dummy", ...), "" while none is.
const char* sdlWindowDriver();

// Shows a whole 640x480 page of 0x00RRGGBB pixels at the largest whole multiple that fits the
// window, centred on black, never waiting for the display. The page must stay in place while it
// is shown: a refresh draws it again. False when the window cannot take it.
bool sdlWindowPresent(const uint32_t* pixels);
// On: the last page shown, darkened, with "PAUSED" in the middle; the page itself is untouched.
// Off: the last page as it is.
bool sdlWindowShowPaused(bool on);
// Draws what is shown again, bars included: after a resize, an exposure, a fullscreen switch.
bool sdlWindowRefresh();

// Desktop fullscreen on or off, the page at the same whole-multiple rule.
void sdlWindowToggleFullscreen();
bool sdlWindowIsFullscreen();
// A new window size, as a player dragging its border would give (ignored in fullscreen).
void sdlWindowResize(int width, int height);
// The size of what the window shows, and the multiple the page is drawn at in it (0: no window).
void sdlWindowSurfaceSize(int* width, int* height);
int sdlWindowScale();
// The multiple the window has when not fullscreen (its size before fullscreen, if it is now).
int sdlWindowWindowedScale();
void sdlWindowAllowScreenSaver(bool allowed);

// What the window shows at (x, y) as 0x00RRGGBB, 0 outside it: for tests of the real window.
uint32_t sdlWindowPixel(int x, int y);
// The open window itself, or null: for what only SDL can be asked about it.
SDL_Window* sdlWindowHandle();
// Tests: the next window is placed from the settings again, as the program's first one is.
void sdlWindowForgetPlacement();
