// Grass with mowing stripes, sand grain, grass flecked with sand, and rippling water.
#include "terrain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int WaterFrames = 4;

uint32_t shade(const Palette& palette, const char* const* names, int count, double level) {
  int i = std::clamp(static_cast<int>(std::lround(level)), 0, count - 1);
  return colourNamed(palette, names[i]);
}

int wrapX(int x) {
  return (x % TileWidth + TileWidth) % TileWidth;
}
int wrapY(int y) {
  return (y % TileHeight + TileHeight) % TileHeight;
}

Picture grass(const Palette& palette) {
  static const char* const names[] = {"grass_deep", "grass_dark", "grass", "grass_light",
                                      "grass_pale"};
  TileNoise patches = makeTileNoise(11, 4, 3, 16);
  TileNoise tufts = makeTileNoise(12, 16, 12, 4);
  Picture tile = makePicture(TileWidth, TileHeight, 0);
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x) {
      // Two mowing stripes per tile, so a row of tiles reads as a striped fairway.
      double base = x < TileWidth / 2 ? 2.65 : 2.05;
      double level = base + (sampleNoise(patches, x, y) - 0.5) * 0.9 +
                     (sampleNoise(tufts, x, y) - 0.5) * 0.7 + (hashUnit(13, x, y) - 0.5) * 0.8;
      setPixel(tile, x, y, shade(palette, names, 5, level));
    }
  // Blades: a lit tip over a shaded root, the light coming from the top left.
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x) {
      double h = hashUnit(14, x, y);
      if (h > 0.04) continue;
      setPixel(tile, x, y, colourNamed(palette, h < 0.02 ? "grass_pale" : "grass_light"));
      setPixel(tile, wrapX(x + 1), wrapY(y + 1), colourNamed(palette, "grass_dark"));
    }
  return tile;
}

uint32_t sandAt(const Palette& palette, const TileNoise& dunes, int x, int y) {
  static const char* const names[] = {"sand_dark", "sand", "sand_light", "sand_pale"};
  double level = 1.55 + (sampleNoise(dunes, x, y) - 0.5) * 1.1 + (hashUnit(21, x, y) - 0.5) * 1.3;
  return shade(palette, names, 4, level);
}

Picture sand(const Palette& palette) {
  TileNoise dunes = makeTileNoise(22, 8, 6, 8);
  Picture tile = makePicture(TileWidth, TileHeight, 0);
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x)
      setPixel(tile, x, y, sandAt(palette, dunes, x, y));
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x) {
      // Scattered pebbles, lit above and shaded below.
      if (hashUnit(23, x, y) > 0.012) continue;
      setPixel(tile, x, y, colourNamed(palette, "sand_pale"));
      setPixel(tile, x, wrapY(y + 1), colourNamed(palette, "sand_dark"));
    }
  return tile;
}

// Sand patches break through the grass in round blobs with a shaded rim, as at a bunker's lip.
// Every blob stays inside the tile, so the plain grass around it, the same as the grass tile's,
// meets the next tile without a cut; the blobs have no direction so the tile sits well anywhere.
Picture grassSand(const Palette& palette) {
  Picture tile = grass(palette);
  TileNoise dunes = makeTileNoise(22, 8, 6, 8);
  TileNoise edge = makeTileNoise(32, 16, 12, 4);
  struct Blob {
    double x, y, rx, ry;
  };
  static const Blob blobs[] = {
      {18, 15, 13, 8.5}, {45, 31, 13, 8.5}, {14, 37, 6.5, 4.5}, {50, 9, 6.5, 4.5}};
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x) {
      double m = -1;
      for (const Blob& b : blobs) {
        double dx = (x + 0.5 - b.x) / b.rx, dy = (y + 0.5 - b.y) / b.ry;
        m = std::max(m, 1 - std::sqrt(dx * dx + dy * dy));
      }
      m += (sampleNoise(edge, x, y) - 0.5) * 0.25;
      // Fade to nothing near the edges, so no blob reaches them.
      int border = std::min(std::min(x, TileWidth - 1 - x), std::min(y, TileHeight - 1 - y));
      m -= std::max(0.0, (4 - border) * 0.12);
      if (m > 0.1)
        setPixel(tile, x, y, sandAt(palette, dunes, x, y));
      else if (m > 0.05)
        setPixel(tile, x, y, colourNamed(palette, "sand_dark"));
    }
  return tile;
}

// The four shades of one body of water, darkest first.
struct WaterShades {
  const char* dark;
  const char* base;
  const char* light;
  const char* crest;
};

constexpr WaterShades Shallow{"water_dark", "water", "water_light", "foam"};
// Deep water is the same surface in darker blues under the same white crests, so a player sees
// the pond go deep, not a hole or a shadow; its pattern runs on across the border from the
// shallow tiles.
constexpr WaterShades Deep{"deep_dark", "deep", "deep_glint", "foam"};

// Ripples are rows of short lit crests over a shaded trough, bent by slow waves so they never
// line up into stripes; every term repeats across the tile and across the four frames.
Picture water(const Palette& palette, int frame, const WaterShades& shades) {
  Picture tile = makePicture(TileWidth, TileHeight, 0);
  double t = 2 * Pi * frame / WaterFrames;
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x) {
      double u = 2 * Pi * x / TileWidth, v = 2 * Pi * y / TileHeight;
      double bend = 1.6 * std::sin(u + 0.7) + 0.9 * std::sin(2 * u + v + 2.1);
      double crest = std::sin(4 * v + bend + t);
      double dash = std::sin(3 * u + 2 * v + 1.3 - t) + 0.6 * std::sin(5 * u - v + 0.4);
      double tone = std::sin(u + 2 * v + 0.5) + std::sin(2 * u - v + 1.9);
      const char* name = tone > 1.6 ? shades.light : shades.base;
      if (crest < -0.93 && dash > -0.2) name = shades.dark;
      if (crest > 0.9 && dash > -0.3) name = shades.light;
      if (crest > 0.97 && dash > 0.9) name = shades.crest;
      setPixel(tile, x, y, colourNamed(palette, name));
    }
  return tile;
}

} // namespace

int terrainFrames(const std::string& name) {
  if (name == "grass" || name == "grasssand" || name == "sand") return 1;
  if (name == "water" || name == "waterdeep") return WaterFrames;
  return 0;
}

Picture drawTerrain(const std::string& name, int frame, const Palette& palette) {
  if (name == "grass") return grass(palette);
  if (name == "grasssand") return grassSand(palette);
  if (name == "sand") return sand(palette);
  if (name == "water") return water(palette, frame, Shallow);
  return water(palette, frame, Deep);
}
