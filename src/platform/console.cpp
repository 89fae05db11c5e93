// The 80x50 console grid; the backend mirrors it to a terminal or prints it as lines.
#include "platform/console.h"

#include "platform/backend.h"
#include "platform/recorder.h"
#include "platform/text_cells.h"

#include <array>
#include <cstring>

namespace {

using Grid = std::array<ConsoleCell, ConsoleRows * ConsoleColumns>;

constexpr Grid blankGrid() {
  Grid blank{};
  for (ConsoleCell& c : blank)
    c = U' ';
  return blank;
}

// The cursor may stand one past the last column (the next character wraps) and one past the
// last row (text there is lost: the console does not scroll).
Grid grid = blankGrid();
int cursorRow = 1;
int cursorColumn = 1;
bool changed = false;
char rowBytes[ConsoleRows][ConsoleColumns];

void nextRow() {
  cursorColumn = 1;
  if (cursorRow <= ConsoleRows) ++cursorRow;
}

ConsoleCell& cellAt(int row, int column) {
  return grid[static_cast<size_t>((row - 1) * ConsoleColumns + (column - 1))];
}

// A wide character cut in half by what is written over it leaves a blank, never half a glyph.
void clearBrokenHalves(int row, int column, int width) {
  if (cellAt(row, column) == WideCharTail && column > 1) cellAt(row, column - 1) = U' ';
  int last = column + width - 1;
  if (last < ConsoleColumns && cellAt(row, last + 1) == WideCharTail) cellAt(row, last + 1) = U' ';
}

void putChar(ShownChar shown) {
  if (cursorColumn > ConsoleColumns) nextRow();
  // A wide character never starts in the last column; it wraps, as a terminal does.
  if (shown.width == 2 && cursorColumn == ConsoleColumns) {
    if (cursorRow <= ConsoleRows) {
      clearBrokenHalves(cursorRow, cursorColumn, 1);
      cellAt(cursorRow, cursorColumn) = U' ';
    }
    nextRow();
  }
  if (cursorRow <= ConsoleRows) {
    clearBrokenHalves(cursorRow, cursorColumn, shown.width);
    cellAt(cursorRow, cursorColumn) = shown.code;
    if (shown.width == 2) cellAt(cursorRow, cursorColumn + 1) = WideCharTail;
  }
  cursorColumn += shown.width;
}

void put(const char* text, size_t length) {
  bool utf8 = recorder::consoleUtf8();
  ShownChar shown{};
  for (size_t at = 0; at < length;) {
    at += nextShown(text + at, length - at, utf8, shown);
    putChar(shown);
  }
  if (length > 0) changed = true;
}

void show() {
  int row = cursorRow > ConsoleRows ? ConsoleRows : cursorRow;
  int column = cursorColumn > ConsoleColumns ? ConsoleColumns : cursorColumn;
  recorder::consoleShow(grid.data(), row, column);
  changed = false;
}

} // namespace

void consoleClear() {
  grid = blankGrid();
  cursorRow = cursorColumn = 1;
  changed = true;
}

void consoleReset() {
  grid = blankGrid();
  cursorRow = cursorColumn = 1;
  changed = false;
}

void consoleFlush() {
  if (changed) show();
}

void consoleLocate(int row, int column) {
  cursorRow = row < 1 ? 1 : (row > ConsoleRows ? ConsoleRows : row);
  cursorColumn = column < 1 ? 1 : (column > ConsoleColumns ? ConsoleColumns : column);
  changed = true;
}

void consolePrint(const char* text, size_t length, bool newline) {
  put(text, length);
  if (newline) {
    nextRow();
    changed = true;
  }
}

int consoleTextWidth(const char* text, size_t length) {
  return textWidth(text, length, recorder::consoleUtf8());
}

size_t consoleFittingPrefix(const char* text, size_t length, int cells) {
  return fittingPrefix(text, length, cells, recorder::consoleUtf8());
}

int readLine(const char* prompt, char* line, int capacity) {
  if (!line || capacity < 1) return -1;
  if (prompt) put(prompt, std::strlen(prompt));
  // Always shown: the typed line echoes at the cursor, wherever the grid last left it.
  show();
  int length = recorder::consoleReadLine(line, capacity - 1);
  if (length > capacity - 1) length = capacity - 1;
  line[length < 0 ? 0 : length] = '\0';
  if (length > 0) put(line, static_cast<size_t>(length));
  nextRow();
  changed = true;
  return length;
}

int pollKey(char key[2]) {
  consoleFlush();
  return recorder::consolePollKey(key);
}

void discardTypeAhead() {
  recorder::consoleDiscardTypeAhead();
}

const char* consoleRowText(int row) {
  if (row < 1) row = 1;
  if (row > ConsoleRows) row = ConsoleRows;
  char* bytes = rowBytes[row - 1];
  for (int column = 1; column <= ConsoleColumns; ++column) {
    ConsoleCell cell = cellAt(row, column);
    bytes[column - 1] = cell < 0x80 && cell != WideCharTail ? static_cast<char>(cell) : '?';
  }
  return bytes;
}

std::string consoleRowUtf8(int row) {
  if (row < 1) row = 1;
  if (row > ConsoleRows) row = ConsoleRows;
  std::string text;
  for (int column = 1; column <= ConsoleColumns; ++column)
    if (cellAt(row, column) != WideCharTail) appendUtf8(text, cellAt(row, column));
  return text;
}
int consoleCursorRow() {
  return cursorRow;
}
int consoleCursorColumn() {
  return cursorColumn;
}

std::string cellsAsUtf8(const ConsoleCell* cells, int count) {
  std::string text;
  size_t kept = 0;
  for (int i = 0; i < count; ++i) {
    if (cells[i] == WideCharTail) continue;
    appendUtf8(text, cells[i]);
    if (cells[i] != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

bool consoleInWindow() {
  return backendConsoleInWindow();
}

void consoleFooter(const uint32_t* strip) {
  backendConsoleFooter(strip);
}
