// Scrolling, the objects of each new column, and levels.
#pragma once

constexpr int ColumnsPerLevel = 200;

void advanceScroll();
void generateColumn();
// A column without land gets no objects and takes no random draws.
void spawnColumnObjects();
// A random land row of column 10, or -1 when the column has no land.
int pickLandRow();
void levelUp();
