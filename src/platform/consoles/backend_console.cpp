// platform/consoles/: the real backend's consoles, the only room that includes ncurses and termios.
// The real backend's console: the one the settings ask for, chosen at every console begin.
#include "platform/backend.h"
#include "platform/console_backends.h"
#include "platform/settings.h"

#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ActiveConsole { NoConsole, CursesConsole, PlainConsole, WindowConsole };

ActiveConsole active = NoConsole;
bool localeAsked = false;
bool localeUtf8 = false;

// The player's character set, asked once. The program stays in the C locale, as it always
// was, except while curses shows a UTF-8 console: a window opened in the player's locale went
// missing for X11 tools that look for it by name.
void askLocale() {
  if (localeAsked) return;
  localeAsked = true;
  if (std::setlocale(LC_CTYPE, "")) localeUtf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
}

// Curses reads the locale to turn characters into the terminal's bytes.
bool beginCursesInLocale() {
  if (localeUtf8) std::setlocale(LC_CTYPE, "");
  if (cursesConsoleBegin()) return true;
  std::setlocale(LC_CTYPE, "C");
  return false;
}

// A desktop launcher starts a game with standard input on /dev/null, or with none at all. A
// closed one is filled with /dev/null before main, before anything opens a file: the first
// file opened would otherwise take its place (the display's socket, say) and be read as the
// player's typing.
bool fillClosedInput() {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) == 0) return false;
  int fd = open("/dev/null", O_RDONLY);
  if (fd > STDIN_FILENO) close(fd);
  return true;
}

const bool inputWasClosed = fillClosedInput();

bool inputIsNullOrClosed() {
  struct stat info {};
  struct stat null {};
  if (inputWasClosed || fstat(STDIN_FILENO, &info) != 0) return true;
  return S_ISCHR(info.st_mode) && stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev;
}

ActiveConsole beginConsole() {
  ConsoleKind kind = settings.console;
  if (kind == ConsoleKind::Auto)
    kind = inputIsNullOrClosed() ? ConsoleKind::Window : ConsoleKind::Terminal;
  if (kind == ConsoleKind::Window && windowConsoleBegin()) return WindowConsole;
  closeGameWindow();
  if (kind != ConsoleKind::Plain && beginCursesInLocale()) return CursesConsole;
  plainConsoleBegin();
  return PlainConsole;
}

} // namespace

void backendConsoleBegin() {
  askLocale();
  if (active == NoConsole) active = beginConsole();
}

bool backendConsoleUtf8() {
  // The window's text input always gives UTF-8.
  return active == WindowConsole || (active != NoConsole && localeUtf8);
}

bool windowConsoleIsActive() {
  return active == WindowConsole;
}

bool backendConsoleInWindow() {
  return active == WindowConsole;
}

void backendConsoleFooter(const uint32_t* strip) {
  if (active == WindowConsole) windowConsoleFooter(strip);
}

void backendConsoleEnd() {
  switch (active) {
  case CursesConsole:
    cursesConsoleEnd();
    std::setlocale(LC_CTYPE, "C");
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

void backendConsoleShow(const char32_t* cells, int row, int column) {
  switch (active) {
  case CursesConsole:
    cursesConsoleShow(cells, row, column);
    break;
  case PlainConsole:
    plainConsoleShow(cells);
    break;
  case WindowConsole:
    windowConsoleShow(cells, row, column);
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

void backendConsoleDiscardTypeAhead() {
  if (active == CursesConsole) cursesConsoleDiscardTypeAhead();
  if (active == WindowConsole) windowConsoleDiscardTypeAhead();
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
