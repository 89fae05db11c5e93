// Losing the X connection: Xlib calls its I/O error handler, whose default exits with status
// 1, and when that returns, the display's exit handler, which must not return into the game.
// Both are ours.
#include "platform/sdl_x11.h"

#include "platform/console_backends.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <unistd.h>

#if defined(FAIRWAY_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace {

#if defined(FAIRWAY_HAVE_X11)
// Nothing of SDL's may be touched: every call into the connection would fail again. The table
// is written only after a name is typed, so no save is under way here.
int onIoError(Display*) {
  return 0;
}

void onConnectionLost(Display*, void*) {
  cursesConsoleRestoreTerminal();
  std::fputs("Fairway Havoc: the X connection was lost; the game ends\n", stderr);
  std::fflush(nullptr);
  _exit(0);
}
#endif

} // namespace

void watchX11Connection(SDL_Window* window) {
#if defined(FAIRWAY_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(onIoError);
  XSetIOErrorExitHandler(info.info.x11.display, onConnectionLost, nullptr);
#else
  (void)window;
#endif
}
