// Lays the cart over grass inside a rounded badge; sizes other than 64 are whole-number scalings.
#include "icon.h"

#include "files.h"
#include "png.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr int Radius = 13;
constexpr int Rim = 2;

// Distance test against a rounded square inset by `inset` on every side.
bool insideBadge(int x, int y, int inset) {
  int lo = inset + Radius, hi = IconSize - 1 - inset - Radius;
  int cx = std::clamp(x, lo, hi), cy = std::clamp(y, lo, hi);
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= Radius * Radius + Radius;
}

// Nearest-neighbour for larger sizes keeps the pixels crisp; smaller sizes average each block,
// colour over the opaque pixels only, so the edge fades instead of turning dark.
std::vector<unsigned char> iconPng(const Picture& icon, int size) {
  Picture out = makePicture(size, size, 0);
  std::vector<uint8_t> alpha(static_cast<size_t>(size) * size, 0);
  if (size >= IconSize) {
    int scale = size / IconSize;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        uint32_t c = pixelAt(icon, x / scale, y / scale);
        setPixel(out, x, y, c);
        alpha[static_cast<size_t>(y) * size + x] = c == KeyColour ? 0 : 255;
      }
    return encodePng(out, alpha);
  }
  int block = IconSize / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int sum[3] = {0, 0, 0}, opaque = 0;
      for (int j = 0; j < block; ++j)
        for (int i = 0; i < block; ++i) {
          uint32_t c = pixelAt(icon, x * block + i, y * block + j);
          if (c == KeyColour) continue;
          ++opaque;
          for (int s = 0; s < 3; ++s)
            sum[s] += (c >> (16 - 8 * s)) & 0xFF;
        }
      if (!opaque) continue;
      uint32_t c = 0;
      for (int s = 0; s < 3; ++s)
        c |= static_cast<uint32_t>((sum[s] + opaque / 2) / opaque) << (16 - 8 * s);
      setPixel(out, x, y, c);
      alpha[static_cast<size_t>(y) * size + x] =
          static_cast<uint8_t>((255 * opaque + block * block / 2) / (block * block));
    }
  return encodePng(out, alpha);
}

} // namespace

Picture drawIcon(const Picture& grass, const Picture& cart, uint32_t outline) {
  Picture icon = makePicture(IconSize, IconSize, KeyColour);
  for (int y = 0; y < IconSize; ++y)
    for (int x = 0; x < IconSize; ++x) {
      if (!insideBadge(x, y, 0)) continue;
      setPixel(icon, x, y, insideBadge(x, y, Rim) ? pixelAt(grass, x, y % grass.height) : outline);
    }
  // The cart's body fills its collision box, (11, 3) 41 x 42; centre that box on the badge.
  stamp(icon, cart, (IconSize - 41) / 2 - 11, (IconSize - 42) / 2 - 3);
  return icon;
}

void writeIcons(const Picture& icon, const std::string& folder) {
  fs::path icons = fs::path(folder) / "icons";
  fs::create_directories(icons);
  for (int size : {32, 64, 128, 256}) {
    std::vector<unsigned char> bytes = iconPng(icon, size);
    if (bytes.empty())
      throw std::runtime_error("the " + std::to_string(size) + " px icon could not be encoded");
    writeFile((icons / ("fairway-havoc-" + std::to_string(size) + ".png")).string(), bytes);
  }
}
