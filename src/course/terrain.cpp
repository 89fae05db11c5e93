// The 11x10 terrain grid (to be filled in).
#include "course/terrain.h"

TerrainGrid terrain{};

int32_t cellAt(int column, int row) { return terrain[column * GridRows + row]; }
void spreadColumn(int) {}
void shiftColumns() {}
void generateCourse() {}
void fillNewColumn() {}
void drawTerrain() {}
