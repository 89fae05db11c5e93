// The two in-memory 640x480 pages and the drawing and text operations on them.
#pragma once

#include "platform/image.h"

#include <cstddef>
#include <cstdint>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int PagePixels = ScreenWidth * ScreenHeight;
constexpr uint32_t KeyColour = 0xFF00FF;

enum PutMode { Transparent, Opaque, Xor };

// Opens the window; both pages black, page 0 work and visible page. False if no window.
bool openScreen();
void setPages(int work, int visible);
// Work page black and text cursor home while the screen is open; the console otherwise.
void clearScreen();
void putImage(float x, float y, const Image& image, PutMode mode);
// A whole row of the work page drawn afresh: fill the ScreenWidth pixels that beginPageRow
// gives, then hand them in with endPageRow. After a sleep the page's old rows have left the
// cache, and reading them in first costs more than the drawing: the row is then filled in a
// buffer and stored past the cache. Otherwise it is the page row itself.
uint32_t* beginPageRow(int y);
void endPageRow(int y);
// A real sleep has let the pages drop out of the cache; the next flip forgets it.
void notePagesLeftIdle();
void floodFill(int x, int y, uint32_t colour);
// Text cursor, 1-based, on the graphics page (8x8 cells) or on the console.
void locate(int row, int column);
void printText(const char* text, bool newline);
void printText(const char* text, size_t length, bool newline);
void printInteger(int32_t n, bool newline);
void closeScreen();
// At program end: the window closed and the terminal given back as it was.
void shutdownScreen();
bool screenIsOpen();

int workPageIndex();
int visiblePageIndex();
// Read access for the presenter and for tests.
const uint32_t* pagePixels(int page);
uint32_t* mutablePagePixels(int page);
