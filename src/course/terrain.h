// The 11x10 terrain grid: lakes with shores, the first course, new columns, drawing.
#pragma once

#include <array>
#include <cstdint>

enum TerrainType : int32_t { Grass = 0, GrassSand = 1, Sand = 2, Water = 3, WaterDeep = 4 };

constexpr int GridColumns = 11;
constexpr int GridRows = 10;
constexpr int32_t TileUnitsWide = 4096;
constexpr int32_t TileUnitsHigh = 3072;

// Column-major: cell (c, r) is element c * 10 + r.
using TerrainGrid = std::array<int32_t, GridColumns * GridRows>;
extern TerrainGrid terrain;

int32_t cellAt(int column, int row);
void spreadColumn(int column);
void shiftColumns();
void generateCourse();
void fillNewColumn();
void drawTerrain();
