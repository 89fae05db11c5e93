// Glyph sheets as the font sources are written: eight 8x8 glyphs a strip, a string per pixel
// row, '#' ink and '.' paper, a blank between glyphs; packed into bit rows when compiled.
#pragma once

#include <cstdint>

constexpr int GlyphsPerStrip = 8;
constexpr int StripRowLength = GlyphsPerStrip * 9 - 1;

template <int Count> struct GlyphRows { uint8_t rows[Count][8]; };

template <int Lines> constexpr bool sheetIsWellFormed(const char* const (&sheet)[Lines]) {
  for (const char* line : sheet) {
    int length = 0;
    for (; line[length] != '\0'; ++length) {
      char c = line[length];
      bool gap = length % 9 == 8;
      if (gap ? c != ' ' : (c != '#' && c != '.')) return false;
    }
    if (length != StripRowLength) return false;
  }
  return true;
}

// Row r of glyph g has bit 7 as its leftmost pixel.
template <int Lines> constexpr GlyphRows<Lines> packSheet(const char* const (&sheet)[Lines]) {
  GlyphRows<Lines> packed{};
  for (int g = 0; g < Lines; ++g) {
    int strip = g / GlyphsPerStrip;
    int offset = (g % GlyphsPerStrip) * 9;
    for (int r = 0; r < 8; ++r) {
      const char* line = sheet[strip * 8 + r];
      uint8_t bits = 0;
      for (int c = 0; c < 8; ++c)
        if (line[offset + c] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> c));
      packed.rows[g][r] = bits;
    }
  }
  return packed;
}
