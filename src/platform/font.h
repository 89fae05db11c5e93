// Our 8x8 font: a glyph per printable ASCII byte, a placeholder for every other byte.
#pragma once

#include <cstdint>

// Row r of the glyph of a byte; bit 7 is the leftmost pixel.
const uint8_t* glyphFor(unsigned char byte);
// The same for a character: ASCII and the Latin-1 letters (and × and ÷ among them) have
// glyphs of their own, every other character the placeholder.
const uint8_t* glyphForCharacter(char32_t code);
