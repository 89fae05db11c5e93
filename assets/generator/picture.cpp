// Pixel plotting, colour mixing, the seeded generator and the tiling value noise.
#include "picture.h"

#include <cmath>

// Draws shapes into a flat array of pixels and supplies the repeatable random values behind
// textures. The shapes go through setPixel, which clips them, while pixelAt reads without a check.
// The random side starts from a seed: seededRng sets a state that nextU32 advances on each draw,
// and makeTileNoise fills a lattice from it for sampleNoise to blend. Only the generator carries
// state from call to call, so the order of draws decides the values.
Picture makePicture(int width, int height, uint32_t fill) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, fill);
  return picture;
}

// The caller must keep x and y inside the picture; in a picture 64 wide, x = 64 would read the
// start of the next row.
uint32_t pixelAt(const Picture& picture, int x, int y) {
  return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

void setPixel(Picture& picture, int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  picture.pixels[static_cast<size_t>(y) * picture.width + x] = colour;
}

void fillRect(Picture& picture, int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      setPixel(picture, i, j, colour);
}

void fillEllipse(Picture& picture, double cx, double cy, double rx, double ry, uint32_t colour) {
  // The box is a pixel wider on each side because the casts cut fractions off; the test below
  // decides which pixels are inside.
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      double dx = (x + 0.5 - cx) / rx;
      double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) setPixel(picture, x, y, colour);
    }
  }
}

void stamp(Picture& target, const Picture& source, int x, int y) {
  for (int j = 0; j < source.height; ++j)
    for (int i = 0; i < source.width; ++i) {
      uint32_t c = pixelAt(source, i, j);
      if (c != KeyColour) setPixel(target, x + i, y + j, c);
    }
}

uint32_t mixColour(uint32_t a, uint32_t b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double ca = (a >> shift) & 0xFF;
    double cb = (b >> shift) & 0xFF;
    // Each channel is rounded on its own, so halfway from 0 to 255 gives 128.
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

Rng seededRng(uint64_t seed) {
  return Rng{seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL};
}

uint32_t nextU32(Rng& rng) {
  // splitmix64: tiny, well mixed, and identical on every platform.
  uint64_t z = (rng.state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  // The top half of the mixed 64 bits is returned.
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

double nextUnit(Rng& rng) {
  return nextU32(rng) / 4294967296.0;
}

TileNoise makeTileNoise(uint64_t seed, int cellsX, int cellsY, double cellSize) {
  TileNoise noise{cellsX, cellsY, cellSize, {}};
  Rng rng = seededRng(seed);
  noise.lattice.resize(static_cast<size_t>(cellsX) * cellsY);
  for (double& v : noise.lattice)
    v = nextUnit(rng);
  return noise;
}

static double smooth(double t) {
  return t * t * (3 - 2 * t);
}

double sampleNoise(const TileNoise& noise, double x, double y) {
  double gx = x / noise.cellSize;
  double gy = y / noise.cellSize;
  int x0 = static_cast<int>(std::floor(gx));
  int y0 = static_cast<int>(std::floor(gy));
  // The smoothed fraction has zero slope at the lattice points, so no crease shows where cells
  // meet.
  double fx = smooth(gx - x0);
  double fy = smooth(gy - y0);
  auto at = [&](int i, int j) {
    // The remainder of a negative number is negative in C++, so it is lifted and reduced again: -1
    // with 4 cells becomes 3.
    i = ((i % noise.cellsX) + noise.cellsX) % noise.cellsX;
    j = ((j % noise.cellsY) + noise.cellsY) % noise.cellsY;
    return noise.lattice[static_cast<size_t>(j) * noise.cellsX + i];
  };
  double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

double hashUnit(uint64_t seed, int x, int y) {
  Rng rng{seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) ^
          static_cast<uint32_t>(y) * 0x85EBCA6BULL};
  nextU32(rng);
  return nextUnit(rng);
}
