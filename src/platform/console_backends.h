// The consoles of the real backend, one file each; backend_console.cpp picks one at begin.
// Each shows the grid of cells that console.h describes.
#pragma once

#include <cstdint>

// ncurses on the terminal of standard input and output. Begin is false when there is none.
bool cursesConsoleBegin();
void cursesConsoleEnd();
void cursesConsoleShow(const char32_t* cells, int row, int column);
int cursesConsoleReadLine(char* line, int capacity);
int cursesConsolePollKey(char key[2]);
void cursesConsoleDiscardTypeAhead();
// Puts the terminal back as it was before curses, if curses has it now: for an exit that cannot
// go through the console's end.
void cursesConsoleRestoreTerminal();

// Plain lines of text on standard output, bytes from standard input.
void plainConsoleBegin();
void plainConsoleEnd();
void plainConsoleShow(const char32_t* cells);
int plainConsoleReadLine(char* line, int capacity);
int plainConsolePollKey(char key[2]);

// The grid drawn in the game window. Begin is false when no window can be had.
bool windowConsoleBegin();
void windowConsoleEnd();
void windowConsoleShow(const char32_t* cells, int row, int column);
int windowConsoleReadLine(char* line, int capacity);
int windowConsolePollKey(char key[2]);
void windowConsoleDiscardTypeAhead();
// The strip below the grid, copied; null for none.
void windowConsoleFooter(const uint32_t* strip);
// The game window closed with all that came with it (the pads, a pause). Before a terminal
// console starts, so that SDL has handed back the signals that console takes.
void closeGameWindow();
// Whether the console now begun is drawn in the game window, which then stays open for it.
bool windowConsoleIsActive();
