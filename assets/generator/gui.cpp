// Draws the interface pictures from the font and a few shapes; all sizes fit the HUD layout.
#include "gui.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Labels and digits are text alone in one shared style; the banners, the explosion and the splash
// are painted back to front, shapes first and lettering last so that it stays on top. Colours are
// looked up by name in the caller's palette. The explosion and the splash take their random values
// from generators with fixed seeds, so they come out the same on every run. The order of the
// nextUnit calls is therefore part of the picture: adding or moving one changes what is drawn
// after it.
constexpr double Pi = 3.14159265358979323846;

// The outline also runs one pixel into each stroke, inside the same box, so that the digits and
// labels keep a dark edge on pale sand as on grass.
TextStyle hudStyle(const Palette& palette) {
  TextStyle style{4,
                  4,
                  1,
                  1,
                  colourNamed(palette, "letter_gold_light"),
                  colourNamed(palette, "letter_gold"),
                  colourNamed(palette, "white"),
                  colourNamed(palette, "letter_gold_shade"),
                  colourNamed(palette, "outline")};
  style.inset = 1;
  return style;
}

// Clamps the point into the rectangle shrunk by the radius and measures the distance to that
// nearest point, so only the corners are cut. Points outside the rectangle fail as well: with
// radius 16, x = -1 clamps to 16 and 17 * 17 > 256. The sides must be at least 2 * radius + 1
// long, or std::clamp would get its bounds in the wrong order.
bool insideRoundRect(int x, int y, int w, int h, int radius) {
  int cx = std::clamp(x, radius, w - 1 - radius);
  int cy = std::clamp(y, radius, h - 1 - radius);
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// Maps heat in [0, 1] onto the fire ramp in a fixed number of steps.
uint32_t fireColour(const Palette& palette, double heat) {
  static const char* const stops[] = {"fire_dark", "fire_red", "fire_orange", "fire_yellow",
                                      "fire_white"};
  // Rounding down to fortieths leaves at most 41 heats, which holds down the colour count: the
  // explosion is stored at 8 bits, and encodeBmp refuses more than 256 colours. A heat of 0.33
  // becomes 13 / 40 = 0.325, then at = 1.3, which mixes fire_red and fire_orange at 0.3.
  heat = std::clamp(std::floor(heat * 40) / 40, 0.0, 1.0);
  double at = heat * 4;
  // Full heat gives at = 4; the cap at 3 keeps i + 1 on the last stop.
  int i = std::min(3, static_cast<int>(at));
  return mixColour(colourNamed(palette, stops[i]), colourNamed(palette, stops[i + 1]), at - i);
}

void drawThickLine(Picture& picture, double x0, double y0, double x1, double y1, double width,
                   uint32_t colour) {
  // One more step than the whole pixels of length keeps the discs less than a pixel apart, and
  // keeps the division below from being by zero when both ends coincide.
  int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
  for (int s = 0; s <= steps; ++s) {
    double t = s / double(steps);
    fillEllipse(picture, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, colour);
  }
}

} // namespace

Picture drawLabel(const Font& font, const Palette& palette, const std::string& word, int slot) {
  // The widest letter spacing that leaves the gap; both labels then read "WORD  123" alike.
  TextStyle style = hudStyle(palette);
  // Tries 5, 4 and 3 and stops at the first that fits. If none does, the loop leaves spacing at 2,
  // which the check after it still has to pass. A slot of 140 allows 119 pixels of text.
  for (style.spacing = 5; style.spacing > 2; --style.spacing)
    if (textWidth(font, word, style) <= slot - HudLabelGap) break;
  if (textWidth(font, word, style) > slot - HudLabelGap)
    throw std::runtime_error(word + " does not fit its HUD slot");
  return textPicture(font, word, style);
}

Picture drawDigit(const Font& font, const Palette& palette, int digit) {
  // The digit must lie in 0 to 9, as it is added to '0' to choose the glyph.
  return textPicture(font, std::string(1, static_cast<char>('0' + digit)), hudStyle(palette));
}

Picture drawBanner(const Font& font, const Palette& palette, const std::string& words, bool blue) {
  const int w = 400, h = 90, radius = 16, border = 3, bevel = 4;
  std::string tone = blue ? "plate_blue" : "plate_green";
  uint32_t light = colourNamed(palette, tone + "_light");
  uint32_t mid = colourNamed(palette, tone);
  uint32_t dark = colourNamed(palette, tone + "_shade");
  Picture banner = makePicture(w, h, KeyColour);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Skipped corner pixels keep the key colour.
      if (!insideRoundRect(x, y, w, h, radius)) continue;
      uint32_t c = mid;
      // Shifting the point, shrinking the box and reducing the radius by the same border keeps the
      // rim evenly wide around the corners.
      bool inner =
          insideRoundRect(x - border, y - border, w - 2 * border, h - 2 * border, radius - border);
      // From outside in: outline, bevel, flat middle. The bevel is split along the diagonal from
      // bottom left to top right: at (5, 45) the test is -17550 < 0 and gives light, at (394, 45)
      // it is 17460 < 0 and gives dark.
      if (!inner) {
        c = colourNamed(palette, "outline");
      } else if (!insideRoundRect(x - border - bevel, y - border - bevel, w - 2 * (border + bevel),
                                  h - 2 * (border + bevel), radius - border - bevel)) {
        // The bevel is lit where it faces the top left.
        c = (x - w / 2) * h < (y - h / 2) * -w ? light : dark;
      }
      setPixel(banner, x, y, c);
    }
  TextStyle style{6,
                  8,
                  2,
                  2,
                  colourNamed(palette, "letter_gold_light"),
                  colourNamed(palette, "letter_gold"),
                  colourNamed(palette, "white"),
                  colourNamed(palette, "letter_gold_shade"),
                  colourNamed(palette, "outline")};
  // Spacing stays at -1, so the gaps between letters narrow along with the glyph columns.
  if (textWidth(font, words, style) > w - 40) style.scaleX = 5;
  drawText(banner, font, words, style, (w - textWidth(font, words, style)) / 2,
           (h - textHeight(style)) / 2);
  return banner;
}

Picture drawKaboom(const Font& font, const Palette& palette) {
  const int w = 640, h = 480;
  const double cx = 320, cy = 250;
  Picture boom = makePicture(w, h, 0x000000);
  Rng rng = seededRng(404);
  // Braced initialisers are evaluated left to right, so the three phases take the random values in
  // a fixed order.
  double spikePhase[3] = {nextUnit(rng) * 2 * Pi, nextUnit(rng) * 2 * Pi, nextUnit(rng) * 2 * Pi};
  TileNoise billow = makeTileNoise(405, 20, 15, 32);
  TileNoise grain = makeTileNoise(406, 80, 60, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Stretching dy makes the round distance test draw a blast wider than it is tall; the embers
      // below divide by 1.15 to follow the same shape.
      double dx = x - cx, dy = (y - cy) * 1.15;
      double r = std::hypot(dx, dy);
      double a = std::atan2(dy, dx);
      // Radius of the fire at this angle. The cubed sine makes thirteen narrow spikes. A full turn
      // adds 13 * Pi to its argument, which only flips the sign, so fabs is what lets the spikes
      // join without a seam where atan2 jumps from Pi to -Pi. The other two factors, 3 and 11, are
      // whole and close by themselves.
      double edge = 150 + 70 * std::pow(std::fabs(std::sin(6.5 * a + spikePhase[0])), 3) +
                    28 * std::sin(3 * a + spikePhase[1]) + 16 * std::sin(11 * a + spikePhase[2]);
      double turb = sampleNoise(billow, x, y) * 0.6 + sampleNoise(grain, x, y) * 0.4;
      // t is 0 at the centre and 1 at the edge roughened by the noise. Beyond it, out to 1.22,
      // only the denser noise is painted, which leaves the smoke ragged.
      double t = r / (edge * (0.85 + 0.3 * turb));
      if (t < 1) {
        double heat = std::pow(1 - t, 0.6) * (0.7 + 0.45 * turb);
        setPixel(boom, x, y, fireColour(palette, heat));
      } else if (t < 1.22 && turb > 0.45) {
        setPixel(boom, x, y, colourNamed(palette, turb > 0.6 ? "smoke_dark" : "fire_dark"));
      }
    }
  // Flying embers trail back toward the blast.
  for (int i = 0; i < 70; ++i) {
    double a = nextUnit(rng) * 2 * Pi;
    double r0 = 170 + nextUnit(rng) * 90;
    double len = 14 + nextUnit(rng) * 30;
    double dx = std::cos(a), dy = std::sin(a) / 1.15;
    uint32_t c = colourNamed(palette, nextUnit(rng) < 0.5 ? "fire_yellow" : "fire_orange");
    drawThickLine(boom, cx + dx * r0, cy + dy * r0, cx + dx * (r0 + len), cy + dy * (r0 + len),
                  2 + nextUnit(rng) * 3, c);
    fillEllipse(boom, cx + dx * (r0 + len), cy + dy * (r0 + len), 2.5, 2.5,
                colourNamed(palette, "fire_white"));
  }
  TextStyle style{10,
                  11,
                  4,
                  5,
                  colourNamed(palette, "letter_gold_light"),
                  colourNamed(palette, "letter_gold"),
                  colourNamed(palette, "white"),
                  colourNamed(palette, "letter_gold_shade"),
                  colourNamed(palette, "outline")};
  std::string word = "KABOOM!";
  // Centred vertically on the blast at y = 250, not on the picture's middle at 240.
  drawText(boom, font, word, style, (w - textWidth(font, word, style)) / 2,
           static_cast<int>(cy) - textHeight(style) / 2);
  return boom;
}

Picture drawKersploosh(const Font& font, const Palette& palette) {
  const int w = 640, h = 272;
  uint32_t blue = colourNamed(palette, "splash_blue");
  uint32_t mid = colourNamed(palette, "splash_mid");
  uint32_t light = colourNamed(palette, "splash_light");
  uint32_t white = colourNamed(palette, "splash_white");
  Picture splash = makePicture(w, h, blue);
  Rng rng = seededRng(505);
  // The crown: jets of water thrown up from a foaming mound, each a chain of blobs that thins
  // toward a droplet at its tip. Each blob is lit white at its top left over a pale rim.
  fillEllipse(splash, 322, h + 6, 215, 58, light);
  fillEllipse(splash, 316, h + 4, 205, 52, white);
  struct Jet {
    double x, lean, height, width;
  };
  static const Jet jets[] = {{320, 0.0, 200, 30},  {282, -0.35, 165, 20}, {358, 0.3, 170, 20},
                             {240, -0.7, 130, 15}, {400, 0.65, 135, 15},  {200, -1.0, 95, 11},
                             {440, 1.0, 100, 11},  {300, -0.1, 120, 14},  {342, 0.12, 140, 13}};
  for (const Jet& jet : jets) {
    // The first pass lays the pale rim of the whole jet before the second adds the white; in a
    // single pass each blob's rim would cover the white of the blob below it.
    for (int pass = 0; pass < 2; ++pass)
      for (double t = 0; t <= 1; t += 0.01) {
        double r = jet.width * (1 - 0.8 * t);
        // The lean grows with t squared, so a jet leaves the mound upright and bends outward as it
        // rises; the sine adds a sway of up to 2 pixels.
        double x = jet.x + jet.lean * jet.height * t * t * 0.6 + std::sin(t * 9 + jet.x) * 2;
        double y = h - jet.height * t;
        if (pass == 0)
          fillEllipse(splash, x + 1.5, y + 1.5, r, r, light);
        else
          fillEllipse(splash, x - 0.5, y - 0.5, r * 0.78, r * 0.78, white);
      }
    // The loose droplet sits beyond the tip, 14 pixels higher and with 1.15 times the sideways
    // drift.
    double tipX = jet.x + jet.lean * jet.height * 0.6 * 1.15;
    double tipY = h - jet.height - 14;
    fillEllipse(splash, tipX + 1, tipY + 1, jet.width * 0.28, jet.width * 0.34, light);
    fillEllipse(splash, tipX, tipY, jet.width * 0.2, jet.width * 0.26, white);
  }
  // Foam rings spreading over the surface.
  for (int ring = 0; ring < 3; ++ring) {
    double rx = 250 + ring * 30, ry = 26 + ring * 6;
    for (int x = 0; x < w; ++x) {
      double u = (x - 320) / rx;
      // Columns outside the ellipse are skipped, which also keeps the square root below from going
      // negative.
      if (std::fabs(u) >= 1) continue;
      int y = static_cast<int>(h - 4 - ry * std::sqrt(1 - u * u) * 0.35);
      // Leaves a 9-pixel gap in every 27, moved along by one gap width per ring: ring 0 skips x =
      // 0 to 8, ring 1 skips 18 to 26.
      if ((x / 9 + ring) % 3 == 0) continue;
      fillRect(splash, x, y, 1, 3 - ring, ring == 0 ? white : light);
    }
  }
  // Droplets thrown up and out; each lit at its top left.
  for (int i = 0; i < 90; ++i) {
    // Angles from 0.1 to 0.9 of Pi keep the droplets clear of the surface: the lowest centre is
    // about 10 + 0.31 * 120 * 0.8 = 40 pixels above the bottom edge.
    double a = Pi * (0.1 + 0.8 * nextUnit(rng));
    double r = 120 + nextUnit(rng) * 140;
    double dx = 320 - std::cos(a) * r * 1.45;
    double dy = h - 10 - std::sin(a) * r * 0.8;
    double size = 1.5 + nextUnit(rng) * 4;
    fillEllipse(splash, dx + 1, dy + 1, size, size, mid);
    fillEllipse(splash, dx, dy, size, size, light);
    fillEllipse(splash, dx - size * 0.3, dy - size * 0.3, size * 0.55, size * 0.55, white);
  }
  TextStyle style{8,
                  8,
                  3,
                  3,
                  colourNamed(palette, "letter_white"),
                  colourNamed(palette, "letter_white_shade"),
                  colourNamed(palette, "letter_white"),
                  colourNamed(palette, "splash_mid"),
                  colourNamed(palette, "plate_blue_shade")};
  std::string word = "KERSPLOOSH!";
  drawText(splash, font, word, style, (w - textWidth(font, word, style)) / 2, 6);
  return splash;
}
