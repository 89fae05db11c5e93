// Text as the console's cells hold it: UTF-8 decoding, and which characters a cell may show.
#pragma once

#include <cstddef>
#include <string>

// A character as a cell shows it, and the cells it takes: 1, or 2 for a wide character.
struct ShownChar {
  char32_t code;
  int width;
};

// The character at the start of text (length at least 1) and how many bytes it takes, at least
// one. Not valid UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate,
// past U+10FFFF): valid is false and the bytes taken are the longest start that could still
// have been valid, so that each broken sequence shows as one "?".
size_t decodeUtf8(const char* text, size_t length, char32_t& code, bool& valid);
void appendUtf8(std::string& out, char32_t code);

// Itself when a terminal draws it in one or two cells; "?" for controls (C0, DEL, C1),
// direction overrides and other characters of no width, and characters that have none.
ShownChar shownChar(char32_t code);
// Read byte by byte: printable ASCII as it is, every other byte "?".
ShownChar shownByte(unsigned char byte);

// The character that starts text, as it shows, and the bytes it takes (at least one).
size_t nextShown(const char* text, size_t length, bool utf8, ShownChar& shown);
// Cells that text takes, its characters side by side.
int textWidth(const char* text, size_t length, bool utf8);
// The bytes of text's longest start, in whole characters, that fits in cells.
size_t fittingPrefix(const char* text, size_t length, int cells, bool utf8);
