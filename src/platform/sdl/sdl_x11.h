// The X connection under SDL's window, watched so that losing it ends the game cleanly.
#pragma once

struct SDL_Window;

// When the window lives on X11: a lost connection (the window killed by the window system, the
// server gone) puts the terminal back, says so on stderr and exits with status 0, in place of
// Xlib's exit with status 1. SDL reports no such loss, and the run in play is lost with it.
void watchX11Connection(SDL_Window* window);
