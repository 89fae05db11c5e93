// The high-score console on a terminal, through ncurses: entered at console begin, left as it
// was before the next window opens, at exit and on a fatal signal.
#include "platform/console_backends.h"
#include "platform/consoles/console_curses.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/fatal_signals.h"
#include "platform/text_cells.h"

#include <curses.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int EscapeDelayMs = 25;
bool cursesTried = false;
SCREEN* cursesScreen = nullptr;
volatile sig_atomic_t cursesActive = 0;
termios savedTerminal{};
bool terminalSaved = false;
// Indexed by signal number; only those of the fatal set are used.
struct sigaction previousActions[NSIG];
bool exitHookInstalled = false;

// Bracketed paste: the terminal marks where a paste begins and ends, so that a paste is never
// taken for keys typed. Terminals that know nothing of it ignore the request.
constexpr char PasteOn[] = "\033[?2004h";
constexpr char PasteOff[] = "\033[?2004l";

void writeToTerminal(const char* bytes, size_t size) {
  // Plain write: also called from the signal handler.
  if (write(STDOUT_FILENO, bytes, size) < 0) {
  }
}

void leaveCursesMode() {
  if (!cursesActive) return;
  cursesActive = 0;
  writeToTerminal(PasteOff, sizeof PasteOff - 1);
  endwin();
}

// Ends curses so that the terminal is sane, then dies of the signal as if never caught (or as
// the handler before ours, a sanitizer's, would have it). A fault is taken again on return.
void onFatalSignal(int number) {
  if (handOnToMainThread(number)) return;
  if (cursesActive) {
    cursesActive = 0;
    writeToTerminal(PasteOff, sizeof PasteOff - 1);
    endwin();
  }
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  struct sigaction& previous = previousActions[number];
  bool previousIsHandler = (previous.sa_flags & SA_SIGINFO)
                               ? previous.sa_sigaction != nullptr
                               : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
  if (previousIsHandler) {
    sigaction(number, &previous, nullptr);
  } else {
    std::signal(number, SIG_DFL);
  }
  std::raise(number);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  sigset_t fatal = fatalSignalSet();
  for (int number = 1; number < NSIG; ++number)
    if (sigismember(&fatal, number) == 1) sigaction(number, &action, &previousActions[number]);
}

void restoreSignalHandlers() {
  sigset_t fatal = fatalSignalSet();
  for (int number = 1; number < NSIG; ++number)
    if (sigismember(&fatal, number) == 1) sigaction(number, &previousActions[number], nullptr);
}

void leaveAtExit() {
  if (!cursesActive) return;
  leaveCursesMode();
  restoreSignalHandlers();
}

void enterCursesMode() {
  // Ours before curses starts, so that curses leaves these signals to us.
  installSignalHandlers();
  if (!cursesScreen) {
    terminalSaved = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    cursesScreen = newterm(nullptr, stdout, stdin);
    if (!cursesScreen) {
      restoreSignalHandlers();
      return;
    }
    set_term(cursesScreen);
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(EscapeDelayMs);
    cursesDefinePasteKeys();
  } else {
    reset_prog_mode();
    refresh();
  }
  std::fflush(stdout);
  writeToTerminal(PasteOn, sizeof PasteOn - 1);
  cursesActive = 1;
  if (!exitHookInstalled) exitHookInstalled = std::atexit(leaveAtExit) == 0;
}

// The grid last shown, drawn again when the terminal is resized under it: curses keeps only
// what fitted the smaller size.
char32_t shownCells[ConsoleRows * ConsoleColumns];
int shownRow = 1, shownColumn = 1;

void showCurses(const char32_t* cells, int row, int column) {
  if (cells != shownCells) std::copy(cells, cells + ConsoleRows * ConsoleColumns, shownCells);
  shownRow = row;
  shownColumn = column;
  erase();
  const int rows = LINES < ConsoleRows ? LINES : ConsoleRows;
  const int columns = COLS < ConsoleColumns ? COLS : ConsoleColumns;
  wchar_t line[ConsoleColumns];
  for (int r = 0; r < rows; ++r) {
    const char32_t* cell = cells + r * ConsoleColumns;
    int length = 0;
    for (int c = 0; c < columns; ++c) {
      if (cell[c] == WideCharTail) continue;
      // A wide character whose right half lies past a narrow terminal's edge shows as a blank.
      bool cut = c + 1 == columns && c + 1 < ConsoleColumns && cell[c + 1] == WideCharTail;
      line[length++] = cut ? L' ' : static_cast<wchar_t>(cell[c]);
    }
    mvaddnwstr(r, 0, line, length);
  }
  int y = row - 1 < LINES - 1 ? row - 1 : LINES - 1;
  int x = column - 1 < COLS - 1 ? column - 1 : COLS - 1;
  move(y < 0 ? 0 : y, x < 0 ? 0 : x);
  refresh();
}

} // namespace

bool cursesTerminalEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// After a resize: the grid again, then the echo of what has been typed so far where its row
// is still on the terminal.
void cursesRedrawTyped(const char* line, int length, bool utf8) {
  showCurses(shownCells, shownRow, shownColumn);
  for (int i = 0; i < length && shownRow <= LINES;) {
    char32_t code = static_cast<unsigned char>(line[i]);
    bool valid = true;
    size_t left = static_cast<size_t>(length - i);
    i += utf8 ? static_cast<int>(decodeUtf8(line + i, left, code, valid)) : 1;
    wchar_t shown = utf8 ? static_cast<wchar_t>(shownChar(code).code) : (code < 0x7F ? code : '?');
    addnwstr(&shown, 1);
  }
  refresh();
}

void cursesRedrawShown() {
  showCurses(shownCells, shownRow, shownColumn);
}

bool cursesConsoleBegin() {
  // A terminal on both sides, or curses could neither show nor read.
  if (!cursesTried) {
    cursesTried = true;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) enterCursesMode();
  } else if (cursesScreen) {
    enterCursesMode();
  }
  return cursesActive;
}

void cursesConsoleEnd() {
  if (!cursesActive) return;
  def_prog_mode();
  leaveCursesMode();
  restoreSignalHandlers();
}

void cursesConsoleShow(const char32_t* cells, int row, int column) {
  showCurses(cells, row, column);
}

void cursesConsoleRestoreTerminal() {
  leaveCursesMode();
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
