// Reads the console grid back out of a capture of the game window: each 8x8 cell of the top
// 640x400 is matched against our font, and the rows are printed as UTF-8 with their trailing
// blanks cut. The placeholder glyph prints as U+25A1, a cell no glyph matches as U+00A4.
// With --scale, a window at that whole scale. With --line, one line of COUNT cells at (X, Y), each
// font pixel SCALE pixels wide: the words the window shows over the game.
#include "assets/sprites.h"
#include "platform/console.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/text_cells.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool inkAt(const Image& capture, int x, int y) {
  uint32_t p = capture.pixels[static_cast<size_t>(y) * imageWidth(capture) + x];
  int brightness = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return brightness > 3 * 128;
}

struct Cell {
  int left, top, scale;
};

bool cellShows(const Image& capture, Cell cell, const uint8_t* glyph) {
  for (int y = 0; y < 8 * cell.scale; ++y)
    for (int x = 0; x < 8 * cell.scale; ++x) {
      int cx = cell.left + x, cy = cell.top + y;
      if (cx >= imageWidth(capture) || cy >= imageHeight(capture)) return false;
      if (inkAt(capture, cx, cy) != ((glyph[y / cell.scale] & (0x80 >> (x / cell.scale))) != 0))
        return false;
    }
  return true;
}

char32_t cellCharacter(const Image& capture, Cell cell) {
  for (char32_t code = 0x20; code < 0x7F; ++code)
    if (cellShows(capture, cell, glyphForCharacter(code))) return code;
  for (char32_t code = 0xC0; code <= 0xFF; ++code)
    if (cellShows(capture, cell, glyphForCharacter(code))) return code;
  if (cellShows(capture, cell, glyphForCharacter(0xFFFD))) return 0x25A1;
  return 0xA4;
}

int readLineAt(const Image& capture, char** argv) {
  int x = std::atoi(argv[0]), y = std::atoi(argv[1]), scale = std::atoi(argv[2]);
  int count = std::atoi(argv[3]);
  if (scale < 1 || count < 1 || x < 0 || y < 0) return 2;
  std::string line;
  for (int i = 0; i < count; ++i)
    appendUtf8(line, cellCharacter(capture, {x + i * 8 * scale, y, scale}));
  std::printf("%s\n", line.c_str());
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  bool oneLine = argc == 7 && std::strcmp(argv[2], "--line") == 0;
  bool scaled = argc == 4 && std::strcmp(argv[2], "--scale") == 0;
  if (argc != 2 && !oneLine && !scaled) {
    std::fprintf(stderr, "usage: window_text CAPTURE [--scale N | --line X Y SCALE COUNT]\n");
    return 2;
  }
  Image* capture = loadPicture(argv[1]);
  if (capture && oneLine) {
    int status = readLineAt(*capture, argv + 3);
    releaseImage(capture);
    return status;
  }
  // A window at scale N shows the grid N times larger across its top.
  int scale = scaled ? std::atoi(argv[3]) : 1;
  if (!capture || scale < 1 || imageWidth(*capture) < ConsoleColumns * 8 * scale ||
      imageHeight(*capture) < ConsoleRows * 8 * scale) {
    std::fprintf(stderr, "cannot read a console at scale %d from %s\n", scale, argv[1]);
    return 2;
  }
  const int cell = 8 * scale;
  for (int row = 0; row < ConsoleRows; ++row) {
    std::string line;
    for (int column = 0; column < ConsoleColumns; ++column)
      appendUtf8(line, cellCharacter(*capture, {column * cell, row * cell, scale}));
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
  releaseImage(capture);
  return 0;
}
