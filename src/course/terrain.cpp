// The 11x10 terrain grid: lakes with sandy shores, the first course, new columns, drawing.
#include "course/terrain.h"

#include "assets/sprites.h"
#include "platform/screen.h"
#include "core/clock.h"
#include "core/game_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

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

namespace {

constexpr int TileWidth = 64;
constexpr int TileHeight = 48;

void drawTile(const Image* frame, int column, int row, int offset) {
  if (frame)
    putImage(static_cast<float>(column * TileWidth + offset), static_cast<float>(row * TileHeight),
             *frame, Opaque);
}

bool isWholeCell(const Image* frame) {
  return frame && frame->pixels && imageWidth(*frame) == TileWidth &&
         imageHeight(*frame) == TileHeight;
}

// Where each column's tile lands in a page row, and which of its pixels do.
struct ColumnSpan {
  int to, from, count;
};

// A row of whole cells covering the page's width is laid line by line: each page row is
// drawn whole, front to back, and may then go past the cache.
void drawCellRow(const Image* const* frames, int row, const ColumnSpan* spans) {
  const Image* const* columns = frames + row;
  for (int y = 0; y < TileHeight; ++y) {
    const int pageRow = row * TileHeight + y;
    uint32_t* line = beginPageRow(pageRow);
    for (int c = 0; c < GridColumns; ++c)
      if (spans[c].count > 0)
        std::memcpy(line + spans[c].to,
                    columns[c * GridRows]->pixels + y * TileWidth + spans[c].from,
                    static_cast<size_t>(spans[c].count) * sizeof(uint32_t));
    endPageRow(pageRow);
  }
}

} // namespace

void drawTerrain() {
  // One offset for every column, so that neighbouring tiles always meet: rounded tile by tile, a
  // half (scrollUnits 32 mod 64) went away from zero on both sides of the left edge and left a
  // column of pixels uncovered. Halves round upward here, which is what rounding away from zero
  // gives every tile with a positive x: columns 1 to 10 land exactly where each would on its
  // own, and only column 0 moves, a pixel right, to close the gap.
  const int offset = static_cast<int>(std::floor(-game.scrollUnits / 64.0 + 0.5));
  const Image* frames[GridColumns * GridRows];
  bool allWholeCells = true;
  for (int i = 0; i < GridColumns * GridRows; ++i) {
    const int32_t type = terrain[static_cast<size_t>(i)];
    frames[i] = type < Grass || type > WaterDeep ? nullptr : currentFrame(terrainSprite[type]);
    if (frames[i] && !isWholeCell(frames[i])) allWholeCells = false;
  }
  // A pack's tiles of other sizes may overlap, and then the order they are drawn in shows.
  if (!allWholeCells) {
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridRows; ++r)
        drawTile(frames[c * GridRows + r], c, r, offset);
    return;
  }
  // Whole cells never overlap, so the order is free; a row with a tile missing keeps what lies
  // under the gap, and a course scrolled off the page covers only part of it.
  const bool coversWidth = offset <= 0 && offset + GridColumns * TileWidth >= ScreenWidth;
  ColumnSpan spans[GridColumns];
  for (int c = 0; c < GridColumns; ++c) {
    const int left = c * TileWidth + offset;
    const int x0 = left < 0 ? -left : 0;
    const int x1 = ScreenWidth - left < TileWidth ? ScreenWidth - left : TileWidth;
    spans[c] = {left + x0, x0, x1 - x0};
  }
  for (int r = 0; r < GridRows; ++r) {
    bool complete = coversWidth;
    for (int c = 0; c < GridColumns; ++c)
      if (!frames[c * GridRows + r]) complete = false;
    if (complete) {
      drawCellRow(frames, r, spans);
      continue;
    }
    for (int c = 0; c < GridColumns; ++c)
      drawTile(frames[c * GridRows + r], c, r, offset);
  }
}

void resetTerrain() {
  terrain.fill(Grass);
}
