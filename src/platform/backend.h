// platform/: the services the game calls, backend-free; this header is the one boundary below
// them, which each room beside it (sdl/, consoles/, scripted/) implements.
// What the platform layer needs from the system. Exactly one implementation is linked in:
// the SDL2 + terminal backend for the game, the scripted one for tests.
#pragma once

#include <cstdint>

bool backendOpenWindow();
void backendCloseWindow();
// Shows a whole 640x480 page of 0x00RRGGBB pixels; never waits for the display.
void backendPresent(const uint32_t* pixels);
// Pumps pending events first. Closing the window reads as Escape held.
bool backendKeyDown(int scanCode);
// A key went down (or the window was closed) since the last call; pumps events.
bool backendKeyPressed();
void backendSleepMs(int ms);
// Monotonic seconds since program start.
double backendClockSeconds();
// Whole seconds of the system's wall clock, for seeding.
int64_t backendWallSeconds();

// Console: entered at closeScreen, left before the next window opens.
void backendConsoleBegin();
void backendConsoleEnd();
// Whether the console's text is UTF-8 (the terminal's locale, or the window): names then show
// as typed. Otherwise every byte is a character of its own.
bool backendConsoleUtf8();
// Shows the grid (ConsoleRows rows of ConsoleColumns cells, see ConsoleCell) with the cursor
// at (row, column).
void backendConsoleShow(const char32_t* cells, int row, int column);
// Whether the console is drawn in the game window, which has room below the grid.
bool backendConsoleInWindow();
// Below the grid where the console is drawn in the window: ScreenWidth x ConsoleFooterRows
// pixels (the run's score line), copied; null for none. Other consoles have no room for it.
void backendConsoleFooter(const uint32_t* strip);
// Reads one typed line, echoed at the cursor. Returns its length, or -1 at end of input.
int backendConsoleReadLine(char* line, int capacity);
// Next pending key: 1 or 2 bytes, 0 when none, -1 at end of input.
int backendConsolePollKey(char key[2]);
// Drops what was typed and not yet read: the terminal's type-ahead, the window's queue. The
// plain console keeps it, since its input may be a script's answers.
void backendConsoleDiscardTypeAhead();
