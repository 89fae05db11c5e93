// The 11x10 terrain grid: lakes with shores, the first course, new columns, drawing.
#pragma once

#include "core/kinds.h"

#include <array>
#include <cstdint>

constexpr int GridColumns = 11;
constexpr int GridRows = 10;
constexpr int32_t TileUnitsWide = 4096;
constexpr int32_t TileUnitsHigh = 3072;

// Column-major: cell (c, r) is element c * 10 + r.
using TerrainGrid = std::array<int32_t, GridColumns * GridRows>;
extern TerrainGrid terrain;

// Outside the grid (a probe past column 10 after a long step) the ground is Grass.
int32_t cellAt(int column, int row);
// Raises the cells of one column from their neighbours, in place; writes only that column.
void spreadColumn(int column);
void shiftColumns();
// Four random lakes with their shores; eight draws, column before row.
void generateCourse();
// Column 10 after a shift: shores continued, then new water; reads the level.
void fillNewColumn();
void drawTerrain();
// All Grass, as at program start (tests).
void resetTerrain();
