// platform/scripted/: the tests' backend; only tests, benchmarks and fuzz targets link it.
// Controls of the scripted backend that tests link in place of SDL and the terminal.
#pragma once

#include <cstdint>
#include <string>

namespace scripted {

// Clock 0, no keys, no events, empty console input, counters 0.
void reset();
double now();
void advance(double seconds);
// The player pauses at that time (the first sleep that reaches it) for that many seconds. The
// timeline and now() run on through the pause; the game's clock does not.
void pauseAt(double time, double seconds);
bool paused();
// Seconds that every present takes (the cost of a drawn pass), 0 by default.
void setPresentCost(double seconds);

// Key state now, and a timeline of changes applied when the clock reaches them.
void setKey(int scanCode, bool down);
void keyAt(double time, int scanCode, bool down);
// A press seen by waitForKey at that time (also sets nothing held).
void pressAt(double time);

// Console input: typed lines for readLine, keys for pollKey ("\xff" and a code make one special
// key), then the end of input: with nothing queued both report it, so no prompt can hang.
void typeLine(const std::string& line);
void typeKeys(const std::string& keys);
void endInput();
// The console's text read as UTF-8, as in a UTF-8 locale; byte by byte by default.
void setConsoleUtf8(bool utf8);
// The console stands for one drawn in the window, with its strip below the grid (the last one
// given, or null).
void setConsoleInWindow(bool inWindow);
const uint32_t* consoleFooterShown();

int presents();
int windowsOpened();
bool windowOpen();
bool consoleActive();
// From now on every present is added to a hash of the pages (off after reset: it costs).
void hashPresents();
uint64_t presentsHash();
// Copy of the last presented page (640x480), empty before the first present.
const uint32_t* lastPresented();
// The console grid as last shown, rows joined with '\n', trailing blanks cut.
std::string consoleScreen();

} // namespace scripted
