// Our 8x8 font (placeholder boxes until the glyphs are drawn).
#include "platform/font.h"

namespace {
constexpr uint8_t Placeholder[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
constexpr uint8_t Blank[8] = {};
}  // namespace

const uint8_t* glyphFor(unsigned char byte) { return byte == ' ' ? Blank : Placeholder; }
