// Pictures in memory, the seeded random numbers and tiling noise the drawings share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t KeyColour = 0xFF00FF;

// Pixels are 0xRRGGBB, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

Picture makePicture(int width, int height, uint32_t fill);
uint32_t pixelAt(const Picture& picture, int x, int y);
// Writes outside the picture are dropped so shapes may run off the edge.
void setPixel(Picture& picture, int x, int y, uint32_t colour);
void fillRect(Picture& picture, int x, int y, int w, int h, uint32_t colour);
void fillEllipse(Picture& picture, double cx, double cy, double rx, double ry, uint32_t colour);
// Copies every pixel of the source that is not the key colour.
void stamp(Picture& target, const Picture& source, int x, int y);

uint32_t mixColour(uint32_t a, uint32_t b, double t);

// A small seeded generator, so every build draws the same noise.
struct Rng {
  uint64_t state;
};

Rng seededRng(uint64_t seed);
uint32_t nextU32(Rng& rng);
// Uniform in [0, 1).
double nextUnit(Rng& rng);

// Value noise in [0, 1] on a cellsX x cellsY lattice that wraps, so it tiles with period
// cellsX * cellSize horizontally and cellsY * cellSize vertically.
struct TileNoise {
  int cellsX;
  int cellsY;
  double cellSize;
  std::vector<double> lattice;
};

TileNoise makeTileNoise(uint64_t seed, int cellsX, int cellsY, double cellSize);
double sampleNoise(const TileNoise& noise, double x, double y);
// A fixed pseudo-random value in [0, 1) for one grid point; the same inputs always agree.
double hashUnit(uint64_t seed, int x, int y);
