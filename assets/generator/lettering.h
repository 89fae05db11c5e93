// Our block letters, scaled up with an outline, a drop shadow and light from the top left.
#pragma once

#include "picture.h"
#include "text.h"

#include <map>
#include <string>
#include <vector>

constexpr int GlyphHeight = 7;

struct Glyph {
  int width = 0;
  std::vector<std::string> rows; // GlyphHeight rows, '#' for ink
};

using Font = std::map<char, Glyph>;

struct TextStyle {
  int scaleX;
  int scaleY;
  int outline; // outline thickness in pixels
  int shadow;  // drop shadow offset to the bottom right
  uint32_t fillTop;
  uint32_t fillBottom;
  uint32_t light;
  uint32_t dark;
  uint32_t outlineColour;
  int spacing = -1; // pixels of key between letters; -1 for one glyph column
  int inset = 0;    // outline drawn this far into the ink too, inside the same box
};

Font loadFont(const std::string& path);
int textWidth(const Font& font, const std::string& text, const TextStyle& style);
int textHeight(const TextStyle& style);
// Draws the text with its top-left outline corner at (x, y); the fill steps through four
// shades from top to bottom so indexed files stay small.
void drawText(Picture& target, const Font& font, const std::string& text, const TextStyle& style,
              int x, int y);
// The text alone on the key colour, sized to fit exactly.
Picture textPicture(const Font& font, const std::string& text, const TextStyle& style);
