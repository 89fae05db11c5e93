// The high-score console drawn in the game window, for a game started without a terminal: the
// 80x50 grid in our 8x8 font on the top 640x400 of the page, typing from the window's text
// input. Closing the window ends the input for good.
#include "platform/console_backends.h"

#include "platform/console.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/sdl/player_changes.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text_cells.h"

#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t Ink = 0xFFFFFF;
constexpr int CellPixels = 8;
constexpr int PollMs = 10;

// The page stays in place while shown: the window may draw it again at any time.
uint32_t page[PagePixels];
char32_t cells[ConsoleRows * ConsoleColumns];
// The page rows below the grid: the run's score line, or black.
uint32_t footer[ScreenWidth * ConsoleFooterRows];
bool footerOn = false;
int cursorRow = 1;
int cursorColumn = 1;
bool inputEnded = false;

void waitMs(int ms) {
  timespec pause{0, static_cast<long>(ms) * 1000000L};
  nanosleep(&pause, nullptr);
}

// Our font has no wide glyphs: a wide character shows as the placeholder and a blank.
void drawCell(int row, int column, char32_t code) {
  const uint8_t* glyph = glyphForCharacter(code == WideCharTail ? U' ' : code);
  uint32_t* topLeft = page + (row - 1) * CellPixels * ScreenWidth + (column - 1) * CellPixels;
  for (int y = 0; y < CellPixels; ++y)
    for (int x = 0; x < CellPixels; ++x)
      topLeft[y * ScreenWidth + x] = (glyph[y] & (0x80 >> x)) ? Ink : 0;
}

// A bar under the cell where the next character goes.
void drawCursor(int row, int column) {
  if (row > ConsoleRows) return;
  uint32_t* bottom = page + (row * CellPixels - 1) * ScreenWidth + (column - 1) * CellPixels;
  for (int x = 0; x < CellPixels; ++x)
    bottom[x] = Ink;
}

// Where the shown part of a typed line begins: the whole line when it fits in its row from the
// cursor on with a cell for the cursor after it, else as much of its end as does.
size_t shownStart(const char* typed, size_t length, int cells) {
  size_t start = 0;
  int width = textWidth(typed, length, true);
  while (width > cells && start < length) {
    ShownChar shown{};
    start += nextShown(typed + start, length - start, true, shown);
    width -= shown.width;
  }
  return start;
}

// The grid, then the line being typed from the cursor on. It keeps to its own row and scrolls
// within it, so that a long name never covers the table.
void drawScreen(const char* typed, int typedLength, bool withCursor) {
  std::memset(page, 0, sizeof page);
  if (footerOn) std::memcpy(page + ConsoleRows * CellPixels * ScreenWidth, footer, sizeof footer);
  for (int row = 1; row <= ConsoleRows; ++row)
    for (int column = 1; column <= ConsoleColumns; ++column)
      drawCell(row, column, cells[(row - 1) * ConsoleColumns + (column - 1)]);
  const int row = cursorRow;
  int column = cursorColumn;
  const size_t length = static_cast<size_t>(typedLength);
  for (size_t at = shownStart(typed, length, ConsoleColumns - column); at < length;) {
    ShownChar shown{};
    at += nextShown(typed + at, length - at, true, shown);
    if (column + shown.width - 1 > ConsoleColumns) break;
    if (row <= ConsoleRows) drawCell(row, column, shown.code);
    if (row <= ConsoleRows && shown.width == 2) drawCell(row, column + 1, WideCharTail);
    column += shown.width;
  }
  if (withCursor && column <= ConsoleColumns) drawCursor(row, column);
  sdlWindowPresent(page);
}

// The window was closed: it goes at once, and the input has ended.
bool windowWasClosed() {
  if (inputEnded) return true;
  if (!sdlInputCloseRequested()) return false;
  inputEnded = true;
  sdlInputTextMode(false);
  sdlWindowClose();
  return true;
}

// C0, DEL and C1: never part of a name typed here.
bool isControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// Backspace takes the whole last character, not its last byte.
int withoutLastCharacter(const char* line, int length) {
  int at = length - 1;
  while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80 && length - at < 4)
    --at;
  return at < 0 ? 0 : at;
}

// The bytes of one character from the queue, added whole or not at all.
int addTyped(char* line, int length, int capacity, const char* bytes, int count) {
  if (length + count > capacity) return length;
  std::memcpy(line + length, bytes, static_cast<size_t>(count));
  return length + count;
}

} // namespace

bool windowConsoleBegin() {
  inputEnded = false;
  // The game's window is taken over as it is; a window is opened only when none is left.
  if (sdlInputCloseRequested()) {
    inputEnded = true;
    sdlWindowClose();
    return true;
  }
  if (!sdlWindowIsOpen()) {
    sdlInputReset();
    if (!sdlWindowOpen()) return false;
    windowOpenedAtScale(sdlWindowWindowedScale());
  }
  for (char32_t& cell : cells)
    cell = U' ';
  footerOn = false;
  cursorRow = cursorColumn = 1;
  sdlInputTextMode(true);
  return true;
}

void windowConsoleEnd() {
  // The window stays for the next run; the program's end closes it.
  if (sdlWindowIsOpen()) sdlInputTextMode(false);
}

void windowConsoleShow(const char32_t* grid, int row, int column) {
  std::memcpy(cells, grid, sizeof cells);
  cursorRow = row;
  cursorColumn = column;
  if (!inputEnded) drawScreen(nullptr, 0, false);
}

int windowConsoleReadLine(char* line, int capacity) {
  int length = 0;
  bool redraw = true;
  for (;;) {
    sdlInputPump();
    // As after an empty name, whatever was typed before the window went.
    if (windowWasClosed()) return -1;
    // As much as the queue holds, so that no character is cut in two.
    static char typed[4096];
    int count = sdlInputTakeTyped(typed, sizeof typed);
    for (int at = 0; at < count;) {
      char byte = typed[at];
      if (byte == '\n') {
        drawScreen(line, length, false);
        return length;
      }
      if (byte == '\b') {
        length = withoutLastCharacter(line, length);
        ++at;
      } else {
        char32_t code = 0;
        bool valid = false;
        size_t size = decodeUtf8(typed + at, static_cast<size_t>(count - at), code, valid);
        if (valid && !isControl(code))
          length = addTyped(line, length, capacity, typed + at, static_cast<int>(size));
        at += static_cast<int>(size);
      }
      redraw = true;
    }
    if (redraw) drawScreen(line, length, true);
    redraw = false;
    waitMs(PollMs);
  }
}

void windowConsoleDiscardTypeAhead() {
  sdlInputPump();
  char dropped[256];
  while (sdlInputTakeTyped(dropped, sizeof dropped) > 0) {
  }
}

int windowConsolePollKey(char key[2]) {
  sdlInputPump();
  if (windowWasClosed()) return -1;
  return sdlInputTakeTyped(key, 1);
}

void windowConsoleFooter(const uint32_t* strip) {
  footerOn = strip != nullptr;
  if (footerOn) std::memcpy(footer, strip, sizeof footer);
  // Shown with the grid's next drawing, which the prompt that follows always brings.
}
