// The game window on SDL2 and the copy of a page into it: used by the real backend, and by the
// present benchmark, which measures exactly what the game does.
#pragma once

#include <cstdint>

struct SDL_Window;

// Starts SDL's video and opens the 640x480 window; false (and SDL's reason in sdlWindowError)
// when there is no display.
bool sdlWindowOpen();
// Closes the window and SDL's video; other SDL subsystems (audio) stay as they are.
void sdlWindowClose();
bool sdlWindowIsOpen();
const char* sdlWindowError();
// The SDL video driver in use ("x11", "wayland", "dummy", ...), "" while none is.
const char* sdlWindowDriver();
// Copies a whole page of 0x00RRGGBB pixels into the window and shows it, never waiting for the
// display. False when the window cannot take it.
bool sdlWindowPresent(const uint32_t* pixels);
// What the window shows at (x, y) as 0x00RRGGBB, 0 outside it: for tests of the real window.
uint32_t sdlWindowPixel(int x, int y);
// The open window itself, or null: for what only SDL can be asked about it.
SDL_Window* sdlWindowHandle();
