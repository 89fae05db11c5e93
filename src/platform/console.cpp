// The 80x50 console grid; the backend mirrors it to a terminal or prints it as lines.
#include "platform/console.h"

#include "platform/backend.h"

#include <cstring>

namespace {

char grid[ConsoleRows * ConsoleColumns];
int cursorRow = 1;
int cursorColumn = 1;
bool changed = true;  // shown again only when something new was written

// Control bytes and bytes outside ASCII never reach the terminal raw.
char shown(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?'; }

void put(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (cursorColumn > ConsoleColumns) {
      cursorColumn = 1;
      ++cursorRow;
    }
    changed = true;
    if (cursorRow >= 1 && cursorRow <= ConsoleRows)
      grid[(cursorRow - 1) * ConsoleColumns + (cursorColumn - 1)] =
          shown(static_cast<unsigned char>(text[i]));
    ++cursorColumn;
  }
}

void newline() {
  changed = true;
  cursorColumn = 1;
  if (cursorRow <= ConsoleRows) ++cursorRow;
}

}  // namespace

void consoleClear() {
  std::memset(grid, ' ', sizeof grid);
  changed = true;
  cursorRow = cursorColumn = 1;
}

void consoleLocate(int row, int column) {
  cursorRow = row < 1 ? 1 : (row > ConsoleRows ? ConsoleRows : row);
  cursorColumn = column < 1 ? 1 : (column > ConsoleColumns ? ConsoleColumns : column);
}

void consolePrint(const char* text, size_t length, bool lineBreak) {
  put(text, length);
  if (lineBreak) newline();
}

int readLine(const char* prompt, char* line, int capacity) {
  put(prompt, std::strlen(prompt));
  backendConsoleShow(grid, cursorRow, cursorColumn);
  changed = false;
  int length = backendConsoleReadLine(line, capacity);
  put(line, static_cast<size_t>(length < 0 ? 0 : length));
  newline();
  return length;
}

int pollKey(char key[2]) {
  if (changed) backendConsoleShow(grid, cursorRow, cursorColumn);
  changed = false;
  return backendConsolePollKey(key);
}

const char* consoleRowText(int row) {
  if (row < 1) row = 1;
  if (row > ConsoleRows) row = ConsoleRows;
  return grid + (row - 1) * ConsoleColumns;
}
int consoleCursorRow() { return cursorRow; }
int consoleCursorColumn() { return cursorColumn; }
