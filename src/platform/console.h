// The 80x50 text console of the high-score screen, kept as a grid and mirrored to a terminal.
#pragma once

#include <cstddef>
#include <string>

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 50;
constexpr int MaxLineLength = 8192;
// Below the grid, in the window: the 80 page rows under its 400.
constexpr int ConsoleFooterRows = 80;

// A cell of the grid holds one character's code point, always one a terminal may show. A wide
// character takes two cells: its code in the left one, WideCharTail in the right one.
using ConsoleCell = char32_t;
constexpr ConsoleCell WideCharTail = 0;

void consoleClear();
// Back to program start: a blank grid, the cursor home, nothing waiting to be shown.
void consoleReset();
// Shows the grid now if it changed since it was last shown (before the console is left).
void consoleFlush();
void consoleLocate(int row, int column);
// Text is read as UTF-8 when the console's character set is UTF-8, else byte by byte; what a
// terminal should not be sent shows as "?".
void consolePrint(const char* text, size_t length, bool newline);
// The cells text takes on the console, and the bytes of its start that fit in a number of
// cells: the widths the score column is placed by.
int consoleTextWidth(const char* text, size_t length);
size_t consoleFittingPrefix(const char* text, size_t length, int cells);
// Where the console is drawn in the game window: the strip of pixels below the grid, shown with
// it from now on (null: none). Elsewhere nothing happens, and consoleInWindow is false.
bool consoleInWindow();
void consoleFooter(const uint32_t* strip);
// Prints the prompt, echoes the typed line, moves to the next row. Stores at most capacity - 1
// bytes and a terminating NUL. Returns its length, or -1 when the input has ended before
// anything was typed.
int readLine(const char* prompt, char* line, int capacity);
// The next key typed: one byte for a character key, two (255, code) for others, 0 when none,
// -1 once the input has ended.
int pollKey(char key[2]);
// Drops keys typed before now and not yet read, so that only a key pressed after a question is
// drawn answers it (not in the plain console, whose input may be a script's answers).
void discardTypeAhead();

// The grid as shown, for tests: row 1..50, exactly 80 bytes (a cell beyond ASCII as "?"), not
// terminated; and the same row as UTF-8, every character as the cells hold it.
const char* consoleRowText(int row);
std::string consoleRowUtf8(int row);
int consoleCursorRow();
int consoleCursorColumn();
// The rows of a grid as UTF-8 lines, their trailing blanks cut, for the consoles that print.
std::string cellsAsUtf8(const ConsoleCell* cells, int count);
