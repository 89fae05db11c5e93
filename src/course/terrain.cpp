// The 11x10 terrain grid: lakes with sandy shores, the first course, new columns, drawing.
#include "course/terrain.h"

#include "assets/sprites.h"
#include "platform/screen.h"
#include "shell/clock.h"
#include "shell/game_state.h"
#include "shell/rounding.h"

#include <cstdlib>

TerrainGrid terrain{};

namespace {

constexpr int SpreadReach = 3;
constexpr int NewColumn = GridColumns - 1;
// One draw in five turns a cell of a new column two steps wetter.
constexpr int WetChances = 5;
constexpr int32_t WetStep = 2;

int32_t& cell(int column, int row) {
  return terrain[column * GridRows + row];
}

int drawBelow(int n) {
  return static_cast<int>(randomFraction() * n);
}

} // namespace

int32_t cellAt(int column, int row) {
  if (column < 0 || column >= GridColumns || row < 0 || row >= GridRows) return Grass;
  return cell(column, row);
}

void spreadColumn(int column) {
  if (column < 0 || column >= GridColumns) return;
  // In place and row by row: a cell raised earlier is seen raised by the rows after it.
  for (int r = 0; r < GridRows; ++r) {
    for (int dx = -SpreadReach; dx <= SpreadReach; ++dx) {
      int c = column + dx;
      if (c < 0 || c >= GridColumns) continue;
      for (int dy = -SpreadReach; dy <= SpreadReach; ++dy) {
        if (dx == 0 && dy == 0) continue;
        int nr = r + dy;
        if (nr < 0 || nr >= GridRows) continue;
        int32_t candidate = cell(c, nr) - std::abs(dx) - std::abs(dy);
        if (candidate > cell(column, r)) cell(column, r) = candidate;
      }
    }
  }
}

void shiftColumns() {
  for (int c = 0; c < NewColumn; ++c)
    for (int r = 0; r < GridRows; ++r)
      cell(c, r) = cell(c + 1, r);
}

void generateCourse() {
  terrain.fill(Grass);
  for (int lake = 0; lake < 4; ++lake) {
    int column = drawBelow(GridColumns);
    int row = drawBelow(GridRows);
    cell(column, row) = Water;
  }
  for (int c = 0; c < GridColumns; ++c)
    spreadColumn(c);
}

void fillNewColumn() {
  int deepCount = 0;
  for (int r = 0; r < GridRows; ++r) {
    cell(NewColumn, r) = Grass;
    for (int c = NewColumn - 3; c < NewColumn; ++c)
      if (cell(c, r) == WaterDeep) ++deepCount;
  }
  spreadColumn(NewColumn);
  // Real division: at level 1 a single deep cell nearby already forbids new deep water.
  double deepBound = game.level / 2.0;
  for (int r = 0; r < GridRows; ++r) {
    if (drawBelow(WetChances) != 0) continue;
    int32_t& value = cell(NewColumn, r);
    value += WetStep;
    if (value > WaterDeep) value = WaterDeep;
    if (value == WaterDeep && deepCount > deepBound) value = Water;
  }
  spreadColumn(NewColumn);
}

void drawTerrain() {
  // One offset rounded once for every column, so that neighbouring tiles always meet: rounded
  // tile by tile, a half (scrollUnits 32 mod 64) went away from zero on both sides of the left
  // edge and left a column of pixels uncovered.
  const int offset = roundAwayFromZero(static_cast<float>(-game.scrollUnits / 64.0));
  for (int c = 0; c < GridColumns; ++c) {
    float x = static_cast<float>(c * 64 + offset);
    for (int r = 0; r < GridRows; ++r) {
      int32_t type = cell(c, r);
      if (type < Grass || type > WaterDeep) continue;
      const Image* frame = currentFrame(terrainSprite[type]);
      if (frame) putImage(x, static_cast<float>(r * 48), *frame, Opaque);
    }
  }
}

void resetTerrain() {
  terrain.fill(Grass);
}
