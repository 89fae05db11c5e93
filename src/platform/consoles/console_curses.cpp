// The high-score console on a terminal, through ncurses: entered at console begin, left as it
// was before the next window opens, at exit and on a fatal signal.
#include "platform/console_backends.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/fatal_signals.h"
#include "platform/text_cells.h"

#include <curses.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int EscapeDelayMs = 25;
constexpr unsigned char SpecialKeyPrefix = 255;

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
termios savedTerminal{};
bool terminalSaved = false;
// Indexed by signal number; only those of the fatal set are used.
struct sigaction previousActions[NSIG];
bool exitHookInstalled = false;

void leaveCursesMode() {
  if (!cursesActive) return;
  cursesActive = 0;
  endwin();
}

// Ends curses so that the terminal is sane, then dies of the signal as if never caught (or as
// the handler before ours, a sanitizer's, would have it). A fault is taken again on return.
void onFatalSignal(int number) {
  if (handOnToMainThread(number)) return;
  if (cursesActive) {
    cursesActive = 0;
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

// A terminal that went away without a hang-up (its pane killed, the game in a session of its
// own) reads as nothing typed for ever; poll tells that it has ended.
bool terminalEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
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

// After a resize: the grid again, then the echo of what has been typed so far where its row
// is still on the terminal.
void redrawTyped(const char* line, int length, bool utf8) {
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
    if (ch == KEY_RESIZE) redrawTyped(line, length, false);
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

// The bytes of the line's last character: the line holds only what was typed and stored whole.
int lastCharStart(const char* line, int length) {
  int start = length - 1;
  while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
    --start;
  return start;
}

// In a UTF-8 locale: whole characters in, as UTF-8; Backspace takes a whole character back and
// the cells its echo took.
int readLineUtf8(char* line, int capacity) {
  nodelay(stdscr, FALSE);
  int length = 0;
  bool ended = false;
  for (;;) {
    wint_t ch = 0;
    int kind = get_wch(&ch);
    if (kind == ERR) {
      ended = true;
      break;
    }
    bool special = kind == KEY_CODE_YES;
    if ((special && ch == KEY_ENTER) || (!special && (ch == L'\n' || ch == L'\r'))) break;
    if (special && ch == KEY_RESIZE) redrawTyped(line, length, true);
    if ((special && ch == KEY_BACKSPACE) || (!special && (ch == 127 || ch == L'\b'))) {
      if (length > 0) {
        int start = lastCharStart(line, length);
        int width = textWidth(line + start, static_cast<size_t>(length - start), true);
        length = start;
        for (int i = 0; i < width; ++i)
          echoBackspace();
      }
    } else if (!special && ch >= 0x20 && ch != 0x7F && ch <= 0x10FFFF) {
      std::string bytes;
      appendUtf8(bytes, static_cast<char32_t>(ch));
      bool valid = false;
      char32_t code = 0;
      decodeUtf8(bytes.data(), bytes.size(), code, valid);
      if (valid && length + static_cast<int>(bytes.size()) <= capacity) {
        bytes.copy(line + length, bytes.size());
        length += static_cast<int>(bytes.size());
        // Kept in the name as typed, echoed as the grid will show it.
        wchar_t shown = static_cast<wchar_t>(shownChar(code).code);
        addnwstr(&shown, 1);
      }
    }
    refresh();
  }
  nodelay(stdscr, TRUE);
  return ended && length == 0 ? -1 : length;
}

int pollKeyCurses(char key[2]) {
  int ch = getch();
  if (ch == ERR) return terminalEnded() ? -1 : 0;
  if (ch == KEY_RESIZE) {
    showCurses(shownCells, shownRow, shownColumn);
    return 0;
  }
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

} // namespace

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

int cursesConsoleReadLine(char* line, int capacity) {
  return backendConsoleUtf8() ? readLineUtf8(line, capacity) : readLineCurses(line, capacity);
}

int cursesConsolePollKey(char key[2]) {
  return pollKeyCurses(key);
}

void cursesConsoleRestoreTerminal() {
  leaveCursesMode();
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
