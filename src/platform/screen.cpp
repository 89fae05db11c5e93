// The two in-memory pages and everything drawn on them; the text operations fall through
// to the console while the window is closed.
#include "platform/screen.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/font.h"
#include "shell/rounding.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t pages[2][PagePixels];
int work = 0;
int visible = 0;
bool open = false;
int cursorRow = 1;
int cursorColumn = 1;

constexpr int TextColumns = ScreenWidth / 8;
constexpr int TextRows = ScreenHeight / 8;

void present() { backendPresent(pages[visible]); }

void drawGlyph(int row, int column, unsigned char byte) {
  if (row < 1 || row > TextRows || column < 1 || column > TextColumns) return;
  const uint8_t* glyph = glyphFor(byte);
  uint32_t* page = pages[work];
  for (int gy = 0; gy < 8; ++gy) {
    uint32_t* line = page + ((row - 1) * 8 + gy) * ScreenWidth + (column - 1) * 8;
    for (int gx = 0; gx < 8; ++gx) line[gx] = (glyph[gy] & (0x80 >> gx)) ? 0xFFFFFFFFu : 0u;
  }
}

void graphicsText(const char* text, size_t length, bool newline) {
  for (size_t i = 0; i < length; ++i) {
    if (cursorColumn > TextColumns) {
      cursorColumn = 1;
      ++cursorRow;
    }
    drawGlyph(cursorRow, cursorColumn, static_cast<unsigned char>(text[i]));
    ++cursorColumn;
  }
  if (newline) {
    cursorColumn = 1;
    ++cursorRow;
  }
}

}  // namespace

bool openScreen() {
  if (open) return true;
  backendConsoleEnd();
  if (!backendOpenWindow()) return false;
  std::memset(pages, 0, sizeof pages);
  work = visible = 0;
  cursorRow = cursorColumn = 1;
  open = true;
  present();
  return true;
}

void setPages(int newWork, int newVisible) {
  work = newWork & 1;
  visible = newVisible & 1;
  if (open) present();
}

void clearScreen() {
  if (!open) {
    consoleClear();
    return;
  }
  std::memset(pages[work], 0, sizeof pages[work]);
  cursorRow = cursorColumn = 1;
}

void putImage(float x, float y, const Image& image, PutMode mode) {
  int left = roundAwayFromZero(x);
  int top = roundAwayFromZero(y);
  int width = imageWidth(image);
  int height = imageHeight(image);
  int x0 = left < 0 ? -left : 0;
  int y0 = top < 0 ? -top : 0;
  int x1 = width;
  int y1 = height;
  if (left + x1 > ScreenWidth) x1 = ScreenWidth - left;
  if (top + y1 > ScreenHeight) y1 = ScreenHeight - top;
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t* page = pages[work];
  for (int sy = y0; sy < y1; ++sy) {
    const uint32_t* src = image.pixels + static_cast<size_t>(sy) * width;
    uint32_t* dst = page + (top + sy) * ScreenWidth + left;
    for (int sx = x0; sx < x1; ++sx) {
      uint32_t p = src[sx];
      if (mode == Opaque) {
        dst[sx] = p;
      } else if (mode == Xor) {
        dst[sx] ^= p;
      } else if ((p & 0xFFFFFF) != KeyColour) {
        dst[sx] = p & 0xFFFFFF;
      }
    }
  }
}

void floodFill(int x, int y, uint32_t colour) {
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  uint32_t* page = pages[work];
  if (page[y * ScreenWidth + x] == colour) return;
  // Iterative, so a full page cannot overflow the call stack.
  static std::vector<int> stack;
  stack.clear();
  stack.push_back(y * ScreenWidth + x);
  while (!stack.empty()) {
    int at = stack.back();
    stack.pop_back();
    if (page[at] == colour) continue;
    page[at] = colour;
    int px = at % ScreenWidth;
    int py = at / ScreenWidth;
    if (px > 0 && page[at - 1] != colour) stack.push_back(at - 1);
    if (px < ScreenWidth - 1 && page[at + 1] != colour) stack.push_back(at + 1);
    if (py > 0 && page[at - ScreenWidth] != colour) stack.push_back(at - ScreenWidth);
    if (py < ScreenHeight - 1 && page[at + ScreenWidth] != colour)
      stack.push_back(at + ScreenWidth);
  }
}

void locate(int row, int column) {
  if (!open) {
    consoleLocate(row, column);
    return;
  }
  cursorRow = row;
  cursorColumn = column;
}

void printText(const char* text, size_t length, bool newline) {
  if (!open) {
    consolePrint(text, length, newline);
    return;
  }
  graphicsText(text, length, newline);
}

void printText(const char* text, bool newline) { printText(text, std::strlen(text), newline); }

void printInteger(int32_t n, bool newline) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, n < 0 ? "%d" : " %d", n);
  printText(digits, static_cast<size_t>(length), newline);
}

void closeScreen() {
  if (open) {
    backendCloseWindow();
    open = false;
  }
  backendConsoleBegin();
  consoleClear();
}

void shutdownScreen() {
  if (open) {
    backendCloseWindow();
    open = false;
  }
  backendConsoleEnd();
}

bool screenIsOpen() { return open; }
int workPageIndex() { return work; }
int visiblePageIndex() { return visible; }
const uint32_t* pagePixels(int page) { return pages[page & 1]; }
uint32_t* mutablePagePixels(int page) { return pages[page & 1]; }
