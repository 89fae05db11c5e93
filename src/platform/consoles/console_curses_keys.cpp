// The terminal console's keys: typed lines, polled keys, and pastes, which the terminal marks
// (bracketed paste) so that they are text for a name and never an answer.
#include "platform/console_backends.h"
#include "platform/consoles/console_curses.h"

#include "platform/backend.h"
#include "platform/text_cells.h"

#include <curses.h>

#include <string>

namespace {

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

// What the marks around a paste arrive as once curses knows them.
constexpr int KeyPasteStart = KEY_MAX + 1;
constexpr int KeyPasteEnd = KEY_MAX + 2;
// Polls are 10 ms apart: half a second without a byte ends a paste that lost its end mark.
constexpr int QuietPollsEndingPaste = 50;
bool inPaste = false;
int quietPolls = 0;

bool tookPasteMark(int ch) {
  if (ch == KeyPasteStart) inPaste = true;
  if (ch == KeyPasteEnd) inPaste = false;
  return ch == KeyPasteStart || ch == KeyPasteEnd;
}

// Inside a paste only text is kept: its line ends and other controls are dropped.
bool isText(int ch) {
  return ch >= 0x20 && ch != 0x7F;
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
    if (tookPasteMark(ch) || (inPaste && (ch >= KEY_MIN || !isText(ch)))) continue;
    if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) break;
    if (ch == KEY_RESIZE) cursesRedrawTyped(line, length, false);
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
    if ((special && tookPasteMark(static_cast<int>(ch))) ||
        (inPaste && (special || !isText(static_cast<int>(ch)))))
      continue;
    if ((special && ch == KEY_ENTER) || (!special && (ch == L'\n' || ch == L'\r'))) break;
    if (special && ch == KEY_RESIZE) cursesRedrawTyped(line, length, true);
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
  // A paste is never an answer: all of it that has come is read away now.
  while (ch != ERR && (tookPasteMark(ch) || inPaste))
    ch = getch();
  if (ch == ERR) {
    // A paste whose end mark never came must not leave the prompt deaf for good.
    if (inPaste && ++quietPolls > QuietPollsEndingPaste) inPaste = false;
    return cursesTerminalEnded() ? -1 : 0;
  }
  quietPolls = 0;
  if (ch == KEY_RESIZE) {
    cursesRedrawShown();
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

void cursesDefinePasteKeys() {
  define_key("\033[200~", KeyPasteStart);
  define_key("\033[201~", KeyPasteEnd);
}

int cursesConsoleReadLine(char* line, int capacity) {
  return backendConsoleUtf8() ? readLineUtf8(line, capacity) : readLineCurses(line, capacity);
}

int cursesConsolePollKey(char key[2]) {
  return pollKeyCurses(key);
}

void cursesConsoleDiscardTypeAhead() {
  flushinp();
}
