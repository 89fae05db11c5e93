// Loads the glyph grids and renders words from them, ink mask first, then outline and shading.
#include "lettering.h"

#include <stdexcept>

// Reads glyph grids from a text file and paints words from them. A line with the word glyph and a
// name starts a grid of GlyphHeight rows; lines between grids are skipped. Drawing scales the
// letters into an ink mask, then derives shadow, outline and shading by asking which neighbours
// are inked. The measuring functions and drawText must agree on spacing, outline and shadow, since
// textPicture sizes its canvas with the former and fills it with the latter.
Font loadFont(const std::string& path) {
  Font font;
  std::vector<std::string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> words = splitWords(lines[i]);
    if (words.size() != 2 || words[0] != "glyph") continue;
    char c = words[1] == "space" ? ' ' : words[1][0];
    Glyph glyph;
    for (int r = 0; r < GlyphHeight; ++r) {
      if (i + 1 + r >= lines.size()) throw std::runtime_error(path + ": glyph cut short");
      glyph.rows.push_back(lines[i + 1 + r]);
    }
    glyph.width = static_cast<int>(glyph.rows[0].size());
    for (const std::string& row : glyph.rows)
      if (static_cast<int>(row.size()) != glyph.width)
        throw std::runtime_error(path + ": glyph " + words[1] + " has rows of different widths");
    font[c] = glyph;
    // Moves to the glyph's last row, and the loop's own ++i steps past it, so rows are not taken
    // for headers.
    i += GlyphHeight;
  }
  return font;
}

static const Glyph& glyphFor(const Font& font, char c) {
  auto found = font.find(c);
  if (found == font.end()) throw std::runtime_error(std::string("no glyph for '") + c + "'");
  return found->second;
}

static int letterSpacing(const TextStyle& style) {
  return style.spacing < 0 ? style.scaleX : style.spacing;
}

static int inkWidth(const Font& font, const std::string& text, const TextStyle& style) {
  int width = 0;
  // No gap follows the last letter: two glyphs 5 wide at scaleX 4 and spacing -1 take 20 + 4 + 20
  // = 44 pixels.
  for (size_t i = 0; i < text.size(); ++i)
    width += glyphFor(font, text[i]).width * style.scaleX +
             (i + 1 < text.size() ? letterSpacing(style) : 0);
  return width;
}

int textWidth(const Font& font, const std::string& text, const TextStyle& style) {
  return inkWidth(font, text, style) + 2 * style.outline + style.shadow;
}

int textHeight(const TextStyle& style) {
  return GlyphHeight * style.scaleY + 2 * style.outline + style.shadow;
}

void drawText(Picture& target, const Font& font, const std::string& text, const TextStyle& style,
              int x, int y) {
  int w = inkWidth(font, text, style);
  int h = GlyphHeight * style.scaleY;
  std::vector<char> ink(static_cast<size_t>(w) * h, 0);
  int left = 0;
  for (char c : text) {
    const Glyph& glyph = glyphFor(font, c);
    for (int r = 0; r < GlyphHeight; ++r)
      for (int g = 0; g < glyph.width; ++g) {
        if (glyph.rows[r][g] != '#') continue;
        for (int j = 0; j < style.scaleY; ++j)
          for (int i = 0; i < style.scaleX; ++i)
            ink[static_cast<size_t>(r * style.scaleY + j) * w + left + g * style.scaleX + i] = 1;
      }
    left += glyph.width * style.scaleX + letterSpacing(style);
  }
  // Positions outside the mask count as bare, which the outline and edge tests rely on when they
  // look past its borders.
  auto inked = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < w && j < h && ink[static_cast<size_t>(j) * w + i];
  };
  int o = style.outline;
  // Shadow and outline: every pixel within reach of ink, the shadow shifted down-right.
  for (int pass = 0; pass < 2; ++pass) {
    int shift = pass == 0 ? style.shadow : 0;
    if (pass == 0 && shift == 0) continue;
    for (int j = -o; j < h + o; ++j)
      for (int i = -o; i < w + o; ++i) {
        bool near = false;
        // Tests a disc, so corners come out rounded: with o = 2 the limit is 6, which admits the
        // offset (1, 2) at 5 but not (2, 2) at 8.
        for (int dj = -o; dj <= o && !near; ++dj)
          for (int di = -o; di <= o && !near; ++di)
            if (di * di + dj * dj <= o * o + o) near = inked(i + di, j + dj);
        if (near) setPixel(target, x + o + i + shift, y + o + j + shift, style.outlineColour);
      }
  }
  // The inset runs along the shadowed bottom-right edges only, so strokes keep most of their fill.
  auto edge = [&](int i, int j) {
    for (int dj = 0; dj <= style.inset; ++dj)
      for (int di = 0; di <= style.inset; ++di)
        if (!inked(i + di, j + dj)) return true;
    return false;
  };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (!inked(i, j)) continue;
      if (style.inset > 0 && edge(i, j)) {
        setPixel(target, x + o + i, y + o + j, style.outlineColour);
        continue;
      }
      // Runs from 0 to 3: with h = 28, row 13 gives 52 / 28 = 1, a third of the way to fillBottom.
      int step = j * 4 / h;
      uint32_t colour = mixColour(style.fillTop, style.fillBottom, step / 3.0);
      // Light is tested first and wins where a pixel borders both sides. The dark test reaches
      // past the inset, whose pixels have already taken the outline colour.
      if (!inked(i - 1, j) || !inked(i, j - 1))
        colour = style.light;
      else if (!inked(i + 1 + style.inset, j) || !inked(i, j + 1 + style.inset))
        colour = style.dark;
      setPixel(target, x + o + i, y + o + j, colour);
    }
}

Picture textPicture(const Font& font, const std::string& text, const TextStyle& style) {
  Picture picture = makePicture(textWidth(font, text, style), textHeight(style), KeyColour);
  drawText(picture, font, text, style, 0, 0);
  return picture;
}
