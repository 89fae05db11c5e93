// Scrolling, the objects of each new column, and levels.
#include "course/scroll.h"

#include "actors/entity_pool.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "core/clock.h"
#include "core/game_state.h"

#include <limits>

namespace {

constexpr int32_t ColumnUnits = TileUnitsWide;
constexpr int NewColumn = GridColumns - 1;
constexpr int32_t SpawnPixelX = 640;
constexpr int32_t RowPixels = 48;
constexpr int32_t LevelBonus = 1000;

// The special objects by choice, and how far below the row's top edge each stands.
constexpr EntityKind specialKind[] = {Golfer, Flag, Ball, Mine, Tank};
constexpr int32_t specialDropPixels[] = {16, 16, 20, 9, 0};
constexpr int32_t GolferDropPixels = 16;

bool hasLand(int column) {
  for (int r = 0; r < GridRows; ++r)
    if (cellAt(column, r) < Water) return true;
  return false;
}

int variety() {
  if (game.level < 10) return 0;
  if (game.level < 25) return 1;
  return 2;
}

} // namespace

void advanceScroll() {
  // A run of maximal steps piles up; stop at the top instead of wrapping.
  int64_t units = static_cast<int64_t>(game.scrollUnits) + game.stepUnits;
  if (units > std::numeric_limits<int32_t>::max()) units = std::numeric_limits<int32_t>::max();
  game.scrollUnits = static_cast<int32_t>(units);
  // One test, not a loop: a long step is caught up one column per step.
  if (game.scrollUnits >= ColumnUnits) {
    game.scrollUnits -= ColumnUnits;
    generateColumn();
    ++game.columnsThisLevel;
    if (game.columnsThisLevel == ColumnsPerLevel) levelUp();
  }
}

void generateColumn() {
  shiftColumns();
  fillNewColumn();
  spawnColumnObjects();
}

void spawnColumnObjects() {
  // A column of water only gets no objects, and costs no draws.
  if (!hasLand(NewColumn)) return;
  if (static_cast<int>(randomFraction() * 2) == 0) {
    int top = pickLandRow() * RowPixels;
    int choice = static_cast<int>((variety() + 3) * randomFraction());
    spawnEntity(specialKind[choice], SpawnPixelX, top + specialDropPixels[choice], 0);
  }
  int row = pickLandRow();
  spawnEntity(Golfer, SpawnPixelX, row * RowPixels + GolferDropPixels, Golfing);
}

int pickLandRow() {
  if (!hasLand(NewColumn)) return -1;
  for (;;) {
    int row = static_cast<int>(randomFraction() * GridRows);
    if (cellAt(NewColumn, row) < Water) return row;
  }
}

void levelUp() {
  game.columnsThisLevel = 0;
  if (game.level < std::numeric_limits<int32_t>::max()) ++game.level;
  showBanner(LevelUp);
  addScore(static_cast<int64_t>(game.level) * LevelBonus);
}
