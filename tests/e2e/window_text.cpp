// Reads the console grid back out of a capture of the game window: each 8x8 cell of the top
// 640x400 is matched against our font, and the rows are printed as UTF-8 with their trailing
// blanks cut. The placeholder glyph prints as U+25A1, a cell no glyph matches as U+00A4.
#include "assets/sprites.h"
#include "platform/console.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/text_cells.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool inkAt(const Image& capture, int x, int y) {
  uint32_t p = capture.pixels[static_cast<size_t>(y) * imageWidth(capture) + x];
  int brightness = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return brightness > 3 * 128;
}

bool cellShows(const Image& capture, int row, int column, const uint8_t* glyph) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (inkAt(capture, column * 8 + x, row * 8 + y) != ((glyph[y] & (0x80 >> x)) != 0))
        return false;
  return true;
}

char32_t cellCharacter(const Image& capture, int row, int column) {
  for (char32_t code = 0x20; code < 0x7F; ++code)
    if (cellShows(capture, row, column, glyphForCharacter(code))) return code;
  for (char32_t code = 0xC0; code <= 0xFF; ++code)
    if (cellShows(capture, row, column, glyphForCharacter(code))) return code;
  if (cellShows(capture, row, column, glyphForCharacter(0xFFFD))) return 0x25A1;
  return 0xA4;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_text CAPTURE\n");
    return 2;
  }
  Image* capture = loadPicture(argv[1]);
  if (!capture || imageWidth(*capture) < ConsoleColumns * 8 ||
      imageHeight(*capture) < ConsoleRows * 8) {
    std::fprintf(stderr, "cannot read a 640x400 console from %s\n", argv[1]);
    return 2;
  }
  for (int row = 0; row < ConsoleRows; ++row) {
    std::string line;
    for (int column = 0; column < ConsoleColumns; ++column)
      appendUtf8(line, cellCharacter(*capture, row, column));
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
  releaseImage(capture);
  return 0;
}
