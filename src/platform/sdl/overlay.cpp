// The paused picture: the last frame at half brightness with a word over it.
#include "platform/sdl/overlay.h"

#include "platform/font.h"
#include "platform/screen.h"

#include <cstring>

namespace {

// Darkens the page into the output buffer first, then paints each letter over it in enlarged font
// pixels, leaving the page itself only read.
constexpr int GlyphSize = 8;
constexpr int Magnify = 4;
constexpr int CellSize = GlyphSize * Magnify;
constexpr uint32_t Ink = 0xFFFFFF;
// Clears the bit that the shift carries in from the channel above: 0x000100 >> 1 is 0x000080,
// which would turn faint green into mid blue.
constexpr uint32_t HalfEachChannel = 0x7F7F7F;

void drawGlyph(uint32_t* out, int left, int top, unsigned char byte) {
  const uint8_t* glyph = glyphFor(byte);
  for (int gy = 0; gy < GlyphSize; ++gy)
    for (int gx = 0; gx < GlyphSize; ++gx) {
      // The top bit is the leftmost column.
      if (!(glyph[gy] & (0x80 >> gx))) continue;
      for (int y = top + gy * Magnify; y < top + (gy + 1) * Magnify; ++y)
        for (int x = left + gx * Magnify; x < left + (gx + 1) * Magnify; ++x)
          if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight)
            out[y * ScreenWidth + x] = Ink;
    }
}

} // namespace

void drawDimmedWithWord(uint32_t* out, const uint32_t* page, const char* word) {
  // Without a page the background is black.
  for (int i = 0; i < PagePixels; ++i)
    out[i] = page ? (page[i] >> 1) & HalfEachChannel : 0;
  const int length = word ? static_cast<int>(std::strlen(word)) : 0;
  // Over 20 letters this goes negative (21 give -16), and drawGlyph's bounds test cuts both ends.
  const int left = (ScreenWidth - length * CellSize) / 2;
  const int top = (ScreenHeight - CellSize) / 2;
  for (int i = 0; i < length; ++i)
    drawGlyph(out, left + i * CellSize, top, static_cast<unsigned char>(word[i]));
}
