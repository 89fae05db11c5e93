// Draws the interface pictures from the font and a few shapes; all sizes fit the HUD layout.
#include "gui.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

TextStyle hudStyle(const Palette& palette) {
  return TextStyle{4,
                   4,
                   1,
                   1,
                   colourNamed(palette, "letter_gold_light"),
                   colourNamed(palette, "letter_gold"),
                   colourNamed(palette, "white"),
                   colourNamed(palette, "letter_gold_shade"),
                   colourNamed(palette, "outline")};
}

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
  heat = std::clamp(std::floor(heat * 40) / 40, 0.0, 1.0);
  double at = heat * 4;
  int i = std::min(3, static_cast<int>(at));
  return mixColour(colourNamed(palette, stops[i]), colourNamed(palette, stops[i + 1]), at - i);
}

void drawThickLine(Picture& picture, double x0, double y0, double x1, double y1, double width,
                   uint32_t colour) {
  int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
  for (int s = 0; s <= steps; ++s) {
    double t = s / double(steps);
    fillEllipse(picture, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, colour);
  }
}

}  // namespace

Picture drawLabel(const Font& font, const Palette& palette, const std::string& word) {
  return textPicture(font, word, hudStyle(palette));
}

Picture drawDigit(const Font& font, const Palette& palette, int digit) {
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
      if (!insideRoundRect(x, y, w, h, radius)) continue;
      uint32_t c = mid;
      bool inner = insideRoundRect(x - border, y - border, w - 2 * border, h - 2 * border,
                                   radius - border);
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
  double spikePhase[3] = {nextUnit(rng) * 2 * Pi, nextUnit(rng) * 2 * Pi, nextUnit(rng) * 2 * Pi};
  TileNoise billow = makeTileNoise(405, 20, 15, 32);
  TileNoise grain = makeTileNoise(406, 80, 60, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = x - cx, dy = (y - cy) * 1.15;
      double r = std::hypot(dx, dy);
      double a = std::atan2(dy, dx);
      double edge = 150 + 70 * std::pow(std::fabs(std::sin(6.5 * a + spikePhase[0])), 3) +
                    28 * std::sin(3 * a + spikePhase[1]) + 16 * std::sin(11 * a + spikePhase[2]);
      double turb = sampleNoise(billow, x, y) * 0.6 + sampleNoise(grain, x, y) * 0.4;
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
  // The crown: a tall central plume with two lower lobes, its top torn into fingers.
  for (int x = 0; x < w; ++x) {
    double u = (x - 320) / 320.0;
    double plume = 175 * std::exp(-u * u / 0.018);
    double lobes = 120 * std::exp(-(std::fabs(u) - 0.32) * (std::fabs(u) - 0.32) / 0.012);
    double fingers = 14 * std::sin(x * 0.21) + 9 * std::sin(x * 0.53 + 1.3);
    double top = std::max(plume, lobes) + (std::max(plume, lobes) > 30 ? fingers : 0);
    for (int y = 0; y < h; ++y) {
      double height = h - y;
      if (height > top) continue;
      double depth = (top - height) / std::max(top, 1.0);
      double side = std::sin(x * 0.09 + y * 0.02);
      uint32_t c = white;
      if (depth < 0.06) c = light;
      else if (side < -0.55 && depth > 0.25) c = light;
      else if (side < -0.85 && depth > 0.4) c = mid;
      setPixel(splash, x, y, c);
    }
  }
  // Foam rings spreading over the surface.
  for (int ring = 0; ring < 3; ++ring) {
    double rx = 250 + ring * 30, ry = 26 + ring * 6;
    for (int x = 0; x < w; ++x) {
      double u = (x - 320) / rx;
      if (std::fabs(u) >= 1) continue;
      int y = static_cast<int>(h - 4 - ry * std::sqrt(1 - u * u) * 0.35);
      if ((x / 9 + ring) % 3 == 0) continue;
      fillRect(splash, x, y, 1, 3 - ring, ring == 0 ? white : light);
    }
  }
  // Droplets thrown up and out; each lit at its top left.
  for (int i = 0; i < 90; ++i) {
    double a = Pi * (0.12 + 0.76 * nextUnit(rng));
    double r = 110 + nextUnit(rng) * 150;
    double dx = 320 - std::cos(a) * r * 1.5;
    double dy = h - std::sin(a) * r * 0.95;
    double size = 2 + nextUnit(rng) * 4.5;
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
