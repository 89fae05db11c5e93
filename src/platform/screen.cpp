// The two in-memory pages and everything drawn on them; the text operations fall through
// to the console while the window is closed.
#include "platform/screen.h"

#include "platform/page_memory.h"
#include "platform/recorder.h"
#include "platform/console.h"
#include "platform/font.h"
#include "platform/widen.h"
#include "core/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int CellSize = 8;
constexpr int TextColumns = ScreenWidth / CellSize;
constexpr int TextRows = ScreenHeight / CellSize;
// A cursor this far off the page is as good as anywhere off it, and its arithmetic stays small.
constexpr int CursorLimit = 1 << 20;
constexpr uint32_t TextInk = 0xFFFFFFFFu;
constexpr uint32_t TextPaper = 0;
constexpr uint32_t RgbMask = 0xFFFFFF;

// Each filled span seeds at most one run of fillable pixels per two of its pixels in the rows
// above and below, so all seeds ever pushed stay below two per page pixel.
constexpr int FillStackCapacity = 2 * PagePixels + 1;

int work = 0;
int visible = 0;
bool open = false;
int cursorRow = 1;
int cursorColumn = 1;
uint32_t fillStack[FillStackCapacity];
// Set by a real sleep, cleared by the flip after it.
bool pagesIdle = false;
uint32_t rowBuffer[ScreenWidth];

void present() {
  recorder::present(pageMemory()[visible]);
}

void resetPages() {
  std::memset(pageMemory(), 0, sizeof(PagePair));
  work = visible = 0;
  cursorRow = cursorColumn = 1;
}

int clampCursor(int value) {
  return value < -CursorLimit ? -CursorLimit : (value > CursorLimit ? CursorLimit : value);
}

void nextTextRow() {
  cursorColumn = 1;
  if (cursorRow <= TextRows) ++cursorRow;
}

void drawGlyph(int row, int column, unsigned char byte) {
  if (row < 1 || row > TextRows || column < 1 || column > TextColumns) return;
  const uint8_t* glyph = glyphFor(byte);
  uint32_t* cell =
      pageMemory()[work] + (row - 1) * CellSize * ScreenWidth + (column - 1) * CellSize;
  for (int gy = 0; gy < CellSize; ++gy, cell += ScreenWidth)
    for (int gx = 0; gx < CellSize; ++gx)
      cell[gx] = (glyph[gy] & (0x80 >> gx)) ? TextInk : TextPaper;
}

void graphicsText(const char* text, size_t length, bool newline) {
  for (size_t i = 0; i < length; ++i) {
    if (cursorColumn > TextColumns) nextTextRow();
    drawGlyph(cursorRow, cursorColumn, static_cast<unsigned char>(text[i]));
    ++cursorColumn;
  }
  if (newline) nextTextRow();
}

// The row loops are branch-free and work in quads of pixels copied to locals, a shape that the
// compiler turns into vector code at the default optimisation level with no aliasing checks
// between picture and page; two quads a turn keep two vectors in flight.
constexpr int Quad = 4;

inline uint32_t keyed(uint32_t source, uint32_t under) {
  uint32_t rgb = source & RgbMask;
  uint32_t keep = 0u - static_cast<uint32_t>(rgb == KeyColour);
  return (under & keep) | (rgb & ~keep);
}

inline void transparentQuad(uint32_t* dst, const uint32_t* src) {
  uint32_t s[Quad];
  uint32_t d[Quad];
  std::memcpy(s, src, sizeof s);
  std::memcpy(d, dst, sizeof d);
  for (int k = 0; k < Quad; ++k)
    d[k] = keyed(s[k], d[k]);
  std::memcpy(dst, d, sizeof d);
}

inline void xorQuad(uint32_t* dst, const uint32_t* src) {
  uint32_t s[Quad];
  uint32_t d[Quad];
  std::memcpy(s, src, sizeof s);
  std::memcpy(d, dst, sizeof d);
  for (int k = 0; k < Quad; ++k)
    d[k] ^= s[k];
  std::memcpy(dst, d, sizeof d);
}

// Wider vectors where the processor has them, chosen once when the program loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_VECTORS
#endif

WIDE_VECTORS void transparentRow(uint32_t* dst, const uint32_t* src, int count) {
  int i = 0;
  for (; i + 2 * Quad <= count; i += 2 * Quad) {
    transparentQuad(dst + i, src + i);
    transparentQuad(dst + i + Quad, src + i + Quad);
  }
  if (i + Quad <= count) {
    transparentQuad(dst + i, src + i);
    i += Quad;
  }
  for (; i < count; ++i)
    dst[i] = keyed(src[i], dst[i]);
}

WIDE_VECTORS void xorRow(uint32_t* dst, const uint32_t* src, int count) {
  int i = 0;
  for (; i + 2 * Quad <= count; i += 2 * Quad) {
    xorQuad(dst + i, src + i);
    xorQuad(dst + i + Quad, src + i + Quad);
  }
  if (i + Quad <= count) {
    xorQuad(dst + i, src + i);
    i += Quad;
  }
  for (; i < count; ++i)
    dst[i] ^= src[i];
}

} // namespace

bool openScreen() {
  consoleFlush();
  recorder::consoleEnd();
  if (!open && !recorder::openWindow()) return false;
  resetPages();
  open = true;
  present();
  return true;
}

void setPages(int newWork, int newVisible) {
  pagesIdle = false;
  work = newWork & 1;
  visible = newVisible & 1;
  if (open) present();
}

void clearScreen() {
  if (!open) {
    consoleClear();
    return;
  }
  std::memset(pageMemory()[work], 0, sizeof pageMemory()[work]);
  cursorRow = cursorColumn = 1;
}

void putImage(float x, float y, const Image& image, PutMode mode) {
  if (std::isnan(x) || std::isnan(y) || !image.pixels) return;
  const int left = roundAwayFromZero(x);
  const int top = roundAwayFromZero(y);
  const int width = imageWidth(image);
  const int height = imageHeight(image);
  // Positions are clamped to a billion, so none of these sums can overflow.
  const int x0 = left < 0 ? -left : 0;
  const int y0 = top < 0 ? -top : 0;
  const int x1 = width < ScreenWidth - left ? width : ScreenWidth - left;
  const int y1 = height < ScreenHeight - top ? height : ScreenHeight - top;
  if (x0 >= x1 || y0 >= y1) return;
  const int count = x1 - x0;
  const uint32_t* src = image.pixels + static_cast<size_t>(y0) * width + x0;
  uint32_t* dst = pageMemory()[work] + (top + y0) * ScreenWidth + (left + x0);
  const int rows = y1 - y0;
  switch (mode) {
  case Opaque:
    for (int r = 0; r < rows; ++r, src += width, dst += ScreenWidth)
      std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
    break;
  case Xor:
    for (int r = 0; r < rows; ++r, src += width, dst += ScreenWidth)
      xorRow(dst, src, count);
    break;
  case Transparent:
  default:
    for (int r = 0; r < rows; ++r, src += width, dst += ScreenWidth)
      transparentRow(dst, src, count);
    break;
  }
}

uint32_t* beginPageRow(int y) {
  if (y < 0 || y >= ScreenHeight) return rowBuffer;
  return pagesIdle ? rowBuffer : pageMemory()[work] + y * ScreenWidth;
}

void endPageRow(int y) {
  // Only this thread reads the pages, and it sees its own streamed stores in order; the window
  // copy orders them before the server reads.
  if (y >= 0 && y < ScreenHeight && pagesIdle)
    copyRowAround(pageMemory()[work] + y * ScreenWidth, rowBuffer, sizeof rowBuffer);
}

void notePagesLeftIdle() {
  pagesIdle = true;
}

void floodFill(int x, int y, uint32_t colour) {
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  uint32_t* page = pageMemory()[work];
  if (page[y * ScreenWidth + x] == colour) return;
  // A scanline fill: each seed grows into its whole span, which then seeds the runs of
  // fillable pixels touching it in the rows above and below.
  int depth = 0;
  fillStack[depth++] = static_cast<uint32_t>(y * ScreenWidth + x);
  while (depth > 0) {
    const int at = static_cast<int>(fillStack[--depth]);
    if (page[at] == colour) continue;
    const int row = at / ScreenWidth;
    uint32_t* line = page + row * ScreenWidth;
    int from = at - row * ScreenWidth;
    int to = from;
    while (from > 0 && line[from - 1] != colour)
      --from;
    while (to < ScreenWidth - 1 && line[to + 1] != colour)
      ++to;
    for (int i = from; i <= to; ++i)
      line[i] = colour;
    for (int next = row - 1; next <= row + 1; next += 2) {
      if (next < 0 || next >= ScreenHeight) continue;
      const uint32_t* near = page + next * ScreenWidth;
      for (int i = from; i <= to; ++i) {
        if (near[i] == colour || (i > from && near[i - 1] != colour)) continue;
        if (depth < FillStackCapacity)
          fillStack[depth++] = static_cast<uint32_t>(next * ScreenWidth + i);
      }
    }
  }
}

void locate(int row, int column) {
  if (!open) {
    consoleLocate(row, column);
    return;
  }
  cursorRow = clampCursor(row);
  cursorColumn = clampCursor(column);
}

void printText(const char* text, size_t length, bool newline) {
  if (!text) length = 0;
  if (!open) {
    consolePrint(text, length, newline);
    return;
  }
  graphicsText(text, length, newline);
}

void printText(const char* text, bool newline) {
  printText(text, text ? std::strlen(text) : 0, newline);
}

void printInteger(int32_t n, bool newline) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, n < 0 ? "%d" : " %d", static_cast<int>(n));
  printText(digits, static_cast<size_t>(length), newline);
}

void closeScreen() {
  // The console first, so that one drawn in the window can keep it.
  recorder::consoleBegin();
  if (open) {
    recorder::closeWindow();
    open = false;
  }
  consoleClear();
}

void shutdownScreen() {
  consoleFlush();
  recorder::consoleEnd();
  // After the console: a window it kept closes too.
  recorder::closeWindow();
  open = false;
  resetPages();
  consoleReset();
}

bool screenIsOpen() {
  return open;
}
int workPageIndex() {
  return work;
}
int visiblePageIndex() {
  return visible;
}
const uint32_t* pagePixels(int page) {
  return pageMemory()[page & 1];
}
uint32_t* mutablePagePixels(int page) {
  return pageMemory()[page & 1];
}
