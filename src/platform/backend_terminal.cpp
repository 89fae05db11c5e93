// The console of the high-score screen: ncurses when standard input and output are a terminal,
// otherwise plain lines of text on standard output and bytes from standard input.
#include "platform/backend.h"
#include "platform/console.h"

#include <curses.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int EscapeDelayMs = 25;
constexpr unsigned char SpecialKeyPrefix = 255;
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int HandledSignalCount = sizeof HandledSignals / sizeof HandledSignals[0];

// Keys that are not characters, given as the PC scan codes the rest of the game knows.
struct SpecialKey {
  int curses;
  unsigned char code;
};
constexpr SpecialKey SpecialKeys[] = {
    {KEY_UP, 0x48},    {KEY_DOWN, 0x50}, {KEY_LEFT, 0x4B}, {KEY_RIGHT, 0x4D}, {KEY_PPAGE, 0x49},
    {KEY_NPAGE, 0x51}, {KEY_HOME, 0x47}, {KEY_END, 0x4F},  {KEY_IC, 0x52},    {KEY_DC, 0x53},
    {KEY_F(1), 0x3B},  {KEY_F(2), 0x3C}, {KEY_F(3), 0x3D}, {KEY_F(4), 0x3E},  {KEY_F(5), 0x3F},
    {KEY_F(6), 0x40},  {KEY_F(7), 0x41}, {KEY_F(8), 0x42}, {KEY_F(9), 0x43},  {KEY_F(10), 0x44},
};

bool cursesTried = false;
SCREEN* cursesScreen = nullptr;
volatile sig_atomic_t cursesActive = 0;
bool plainActive = false;
bool inputEnded = false;
termios savedTerminal{};
bool terminalSaved = false;
struct sigaction previousActions[HandledSignalCount];
bool exitHookInstalled = false;

// The plain console prints a screen only when it differs from the one printed before.
char printedGrid[ConsoleRows * ConsoleColumns];
bool anyPrinted = false;

void leaveCursesMode() {
  if (!cursesActive) return;
  cursesActive = 0;
  endwin();
}

// Ends curses so that the terminal is sane, then dies of the signal as if never caught.
void onFatalSignal(int number) {
  if (cursesActive) {
    cursesActive = 0;
    endwin();
  }
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(number, SIG_DFL);
  std::raise(number);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < HandledSignalCount; ++i)
    sigaction(HandledSignals[i], &action, &previousActions[i]);
}

void restoreSignalHandlers() {
  for (int i = 0; i < HandledSignalCount; ++i)
    sigaction(HandledSignals[i], &previousActions[i], nullptr);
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
  } else {
    reset_prog_mode();
    refresh();
  }
  cursesActive = 1;
  if (!exitHookInstalled) exitHookInstalled = std::atexit(leaveAtExit) == 0;
}

void showCurses(const char* grid, int row, int column) {
  erase();
  const int rows = LINES < ConsoleRows ? LINES : ConsoleRows;
  const int columns = COLS < ConsoleColumns ? COLS : ConsoleColumns;
  for (int r = 0; r < rows; ++r)
    mvaddnstr(r, 0, grid + r * ConsoleColumns, columns);
  int y = row - 1 < LINES - 1 ? row - 1 : LINES - 1;
  int x = column - 1 < COLS - 1 ? column - 1 : COLS - 1;
  move(y < 0 ? 0 : y, x < 0 ? 0 : x);
  refresh();
}

void echoBackspace() {
  int y = getcury(stdscr);
  int x = getcurx(stdscr);
  if (x > 0) {
    --x;
  } else if (y > 0) {
    --y;
    x = COLS - 1;
  } else {
    return;
  }
  mvaddch(y, x, ' ');
  move(y, x);
}

int readLineCurses(char* line, int capacity) {
  nodelay(stdscr, FALSE);
  int length = 0;
  bool ended = false;
  for (;;) {
    int ch = getch();
    if (ch == ERR) {
      ended = true;
      break;
    }
    if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) break;
    if (ch == KEY_BACKSPACE || ch == 127 || ch == '\b') {
      if (length > 0) {
        --length;
        echoBackspace();
      }
    } else if (ch >= 0x20 && ch < 0x100 && ch != 0x7F && length < capacity) {
      line[length++] = static_cast<char>(ch);
      // Bytes beyond ASCII are kept in the name but echoed as the grid shows them.
      addch(ch < 0x7F ? static_cast<chtype>(ch) : static_cast<chtype>('?'));
    }
    refresh();
  }
  nodelay(stdscr, TRUE);
  return ended && length == 0 ? -1 : length;
}

int pollKeyCurses(char key[2]) {
  int ch = getch();
  if (ch == ERR || ch == KEY_RESIZE) return 0;
  if (ch >= 0 && ch < 0x100) {
    key[0] = static_cast<char>(ch);
    return 1;
  }
  unsigned char code = 0;
  for (const SpecialKey& special : SpecialKeys)
    if (special.curses == ch) code = special.code;
  key[0] = static_cast<char>(SpecialKeyPrefix);
  key[1] = static_cast<char>(code);
  return 2;
}

// A row's length with its trailing blanks cut.
int rowLength(const char* grid, int row) {
  int length = ConsoleColumns;
  while (length > 0 && grid[row * ConsoleColumns + length - 1] == ' ')
    --length;
  return length;
}

void showPlain(const char* grid) {
  if (anyPrinted && std::memcmp(grid, printedGrid, sizeof printedGrid) == 0) return;
  std::memcpy(printedGrid, grid, sizeof printedGrid);
  anyPrinted = true;
  int last = ConsoleRows;
  while (last > 0 && rowLength(grid, last - 1) == 0)
    --last;
  for (int r = 0; r < last; ++r) {
    std::fwrite(grid + r * ConsoleColumns, 1, static_cast<size_t>(rowLength(grid, r)), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

// One byte of standard input, waiting for it: 1, or 0 at its end (or on an error).
int readInputByte(unsigned char* byte) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, byte, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{STDIN_FILENO, POLLIN, 0};
      poll(&wait, 1, -1);
      continue;
    }
    return 0;
  }
}

// Unbuffered, byte by byte, so that nothing typed ahead for a later prompt is swallowed.
int readLinePlain(char* line, int capacity) {
  if (inputEnded) return -1;
  int length = 0;
  bool any = false;
  unsigned char byte = 0;
  for (;;) {
    if (readInputByte(&byte) == 0) {
      inputEnded = true;
      break;
    }
    any = true;
    if (byte == '\n') break;
    if (length < capacity) line[length++] = static_cast<char>(byte);
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  return any ? length : -1;
}

int pollKeyPlain(char key[2]) {
  if (inputEnded) return -1;
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  int n = poll(&ready, 1, 0);
  if (n < 0) return errno == EINTR ? 0 : (inputEnded = true, -1);
  if (n == 0) return 0;
  if (ready.revents & POLLNVAL) {
    inputEnded = true;
    return -1;
  }
  unsigned char byte = 0;
  ssize_t got = read(STDIN_FILENO, &byte, 1);
  if (got == 1) {
    key[0] = static_cast<char>(byte);
    return 1;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  inputEnded = true;
  return -1;
}

} // namespace

void backendConsoleBegin() {
  if (cursesActive || plainActive) return;
  // A terminal on both sides, or curses could neither show nor read.
  if (!cursesTried) {
    cursesTried = true;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) enterCursesMode();
  } else if (cursesScreen) {
    enterCursesMode();
  }
  if (cursesActive) return;
  plainActive = true;
  inputEnded = false;
  anyPrinted = false;
}

void backendConsoleEnd() {
  if (cursesActive) {
    def_prog_mode();
    leaveCursesMode();
    restoreSignalHandlers();
  }
  if (plainActive) {
    std::fflush(stdout);
    plainActive = false;
  }
}

void backendConsoleShow(const char* grid, int row, int column) {
  if (cursesActive)
    showCurses(grid, row, column);
  else
    showPlain(grid);
}

int backendConsoleReadLine(char* line, int capacity) {
  if (capacity < 0) capacity = 0;
  return cursesActive ? readLineCurses(line, capacity) : readLinePlain(line, capacity);
}

int backendConsolePollKey(char key[2]) {
  return cursesActive ? pollKeyCurses(key) : pollKeyPlain(key);
}
