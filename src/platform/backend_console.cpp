// The real backend's console: the one the settings ask for, chosen at every console begin.
#include "platform/backend.h"
#include "platform/console_backends.h"
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Routes each console call to the curses, plain or window console that was picked at begin and is
// remembered in active until end. The pick follows the settings, with standard input deciding the
// automatic case, and falls back when a console fails to start. Show, read and poll must come
// between begin and end; outside that pair nothing is shown and reads report end of input.
enum ActiveConsole { NoConsole, CursesConsole, PlainConsole, WindowConsole };

ActiveConsole active = NoConsole;

// A desktop launcher starts a game with standard input on /dev/null, or with none at all.
bool inputIsNullOrClosed() {
  struct stat info {};
  // A failing fstat means that descriptor 0 is closed.
  if (fstat(STDIN_FILENO, &info) != 0) return true;
  struct stat null {};
  // Compares device numbers rather than paths, and only for a character device, since st_rdev
  // means nothing for a regular file.
  return S_ISCHR(info.st_mode) && stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev;
}

ActiveConsole beginConsole() {
  ConsoleKind kind = settings.console;
  if (kind == ConsoleKind::Auto)
    kind = inputIsNullOrClosed() ? ConsoleKind::Window : ConsoleKind::Terminal;
  // A window that fails to start falls through to curses, then to plain, which is the last resort
  // and is taken as started.
  if (kind == ConsoleKind::Window && windowConsoleBegin()) return WindowConsole;
  if (kind != ConsoleKind::Plain && cursesConsoleBegin()) return CursesConsole;
  plainConsoleBegin();
  return PlainConsole;
}

} // namespace

void backendConsoleBegin() {
  // A second begin keeps the running console, so a changed setting counts only after an end.
  if (active == NoConsole) active = beginConsole();
}

void backendConsoleEnd() {
  switch (active) {
  case CursesConsole:
    cursesConsoleEnd();
    break;
  case PlainConsole:
    plainConsoleEnd();
    break;
  case WindowConsole:
    windowConsoleEnd();
    break;
  case NoConsole:
    break;
  }
  active = NoConsole;
}

void backendConsoleShow(const char* grid, int row, int column) {
  switch (active) {
  case CursesConsole:
    cursesConsoleShow(grid, row, column);
    break;
  case PlainConsole:
    // Plain output is lines of text, so the cursor position is dropped.
    plainConsoleShow(grid);
    break;
  case WindowConsole:
    windowConsoleShow(grid, row, column);
    break;
  case NoConsole:
    break;
  }
}

int backendConsoleReadLine(char* line, int capacity) {
  if (capacity < 0) capacity = 0;
  switch (active) {
  case CursesConsole:
    return cursesConsoleReadLine(line, capacity);
  case PlainConsole:
    return plainConsoleReadLine(line, capacity);
  case WindowConsole:
    return windowConsoleReadLine(line, capacity);
  case NoConsole:
    break;
  }
  return -1;
}

int backendConsolePollKey(char key[2]) {
  switch (active) {
  case CursesConsole:
    return cursesConsolePollKey(key);
  case PlainConsole:
    return plainConsolePollKey(key);
  case WindowConsole:
    return windowConsolePollKey(key);
  case NoConsole:
    break;
  }
  return -1;
}
