// The 80x50 console grid; the backend mirrors it to a terminal or prints it as lines.
#include "platform/console.h"

#include "platform/backend.h"

#include <array>
#include <cstring>

namespace {

using Grid = std::array<char, ConsoleRows * ConsoleColumns>;

constexpr Grid blankGrid() {
  Grid blank{};
  for (char& c : blank)
    c = ' ';
  return blank;
}

// The cursor may stand one past the last column (the next byte wraps) and one past the last
// row (text there is lost: the console does not scroll).
Grid grid = blankGrid();
int cursorRow = 1;
int cursorColumn = 1;
bool changed = false;

// Control bytes and bytes outside ASCII never reach the terminal raw.
char shown(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
}

void nextRow() {
  cursorColumn = 1;
  if (cursorRow <= ConsoleRows) ++cursorRow;
}

void put(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (cursorColumn > ConsoleColumns) nextRow();
    if (cursorRow <= ConsoleRows)
      grid[(cursorRow - 1) * ConsoleColumns + (cursorColumn - 1)] =
          shown(static_cast<unsigned char>(text[i]));
    ++cursorColumn;
  }
  if (length > 0) changed = true;
}

void show() {
  int row = cursorRow > ConsoleRows ? ConsoleRows : cursorRow;
  int column = cursorColumn > ConsoleColumns ? ConsoleColumns : cursorColumn;
  backendConsoleShow(grid.data(), row, column);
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

int readLine(const char* prompt, char* line, int capacity) {
  if (!line || capacity < 1) return -1;
  if (prompt) put(prompt, std::strlen(prompt));
  // Always shown: the typed line echoes at the cursor, wherever the grid last left it.
  show();
  int length = backendConsoleReadLine(line, capacity - 1);
  if (length > capacity - 1) length = capacity - 1;
  line[length < 0 ? 0 : length] = '\0';
  if (length > 0) put(line, static_cast<size_t>(length));
  nextRow();
  changed = true;
  return length;
}

int pollKey(char key[2]) {
  consoleFlush();
  return backendConsolePollKey(key);
}

const char* consoleRowText(int row) {
  if (row < 1) row = 1;
  if (row > ConsoleRows) row = ConsoleRows;
  return grid.data() + (row - 1) * ConsoleColumns;
}
int consoleCursorRow() {
  return cursorRow;
}
int consoleCursorColumn() {
  return cursorColumn;
}
