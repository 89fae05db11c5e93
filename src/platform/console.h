// The 80x50 text console of the high-score screen, kept as a grid and mirrored to a terminal.
#pragma once

#include <cstddef>

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 50;
constexpr int MaxLineLength = 8192;

void consoleClear();
// Back to program start: a blank grid, the cursor home, nothing waiting to be shown.
void consoleReset();
// Shows the grid now if it changed since it was last shown (before the console is left).
void consoleFlush();
void consoleLocate(int row, int column);
void consolePrint(const char* text, size_t length, bool newline);
// Prints the prompt, echoes the typed line, moves to the next row. Stores at most capacity - 1
// bytes and a terminating NUL. Returns its length, or -1 when the input has ended before
// anything was typed.
int readLine(const char* prompt, char* line, int capacity);
// The next key typed: one byte for a character key, two (255, code) for others, 0 when none,
// -1 once the input has ended.
int pollKey(char key[2]);

// The grid as shown, for tests: row 1..50, exactly 80 bytes, not terminated.
const char* consoleRowText(int row);
int consoleCursorRow();
int consoleCursorColumn();
