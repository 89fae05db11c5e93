// Losing the X connection: Xlib calls the I/O error handler, whose default exits with status 1,
// and if that returns, the display's exit handler. Ours end the game themselves, so that no
// call goes back into a connection that is gone.
#include "platform/sdl/sdl_x11.h"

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
// is never written inside a call to Xlib, so no save is cut short here.
[[noreturn]] void endGame() {
  cursesConsoleRestoreTerminal();
  std::fputs("Fairway Havoc: the X connection was lost; the game ends\n", stderr);
  std::fflush(nullptr);
  _exit(0);
}

// For every display, also one a later window opens, the handler being process-wide.
int onIoError(Display*) {
  endGame();
}

void onConnectionLost(Display*, void*) {
  endGame();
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
