// Scrolling, the objects each new column brings, and level-ups.
#include "actors/entity_pool.h"
#include "course/scroll.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Drives the course by setting game.stepUnits and calling advanceScroll, then checks the terrain,
// the level and the objects that new columns put into the entity pool. Chance is removed by
// scripting the random draws as numbers out of 32768: drawFor gives the smallest draw that selects
// a value out of n, so drawFor(2, 3) is 21846. Script ends each list with a sentinel, and
// allDrawsUsed then shows that the code took exactly the expected number of draws. Calls must
// follow that order, as the check itself takes a draw.
int drawFor(int value, int n) {
  return (value * 32768 + n - 1) / n;
}
constexpr int Sentinel = 4242;

// Changes the caller's list by adding the sentinel, so a list should be scripted once.
void script(std::vector<int>& draws) {
  draws.push_back(Sentinel);
  scriptRandomDraws(draws.data(), static_cast<int>(draws.size()));
}
bool allDrawsUsed() {
  // Dividing by 32768 is exact in a double, so comparing with == is sound. Too few draws leave
  // another number next, too many have already passed the sentinel.
  return randomFraction() == Sentinel / 32768.0;
}

void setColumn10(int32_t type) {
  // The grid is stored column by column, so the cells of one column lie next to each other.
  for (int r = 0; r < GridRows; ++r)
    terrain[10 * GridRows + r] = type;
}

int occupied() {
  int n = 0;
  for (const Entity& e : entities)
    n += e.kind != Free;
  return n;
}

class ScrollTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    generateCourse();
  }
  // Drops whatever is left of the script, so that unused draws do not reach the next test.
  void TearDown() override { scriptRandomDraws(nullptr, 0); }
};

TEST_F(ScrollTest, AColumnWithoutLandGetsNoObjectsAndCostsNoDraws) {
  setColumn10(Water);
  // Mixes in the second kind of water, since neither may count as land.
  terrain[10 * GridRows + 3] = WaterDeep;
  std::vector<int> draws{0, 0, 0, 0};
  script(draws);
  EXPECT_EQ(pickLandRow(), -1);
  spawnColumnObjects();
  EXPECT_EQ(occupied(), 0);
  EXPECT_EQ(randomFraction(), 0.0) << "no draw was taken";
}

TEST_F(ScrollTest, TheCourseGoesOnPastAColumnOfWater) {
  // Deep water everywhere, and every cell of each new column made deep again.
  terrain.fill(WaterDeep);
  game.level = 1000;
  // One draw for each cell of the thirty new columns and none for objects: the sentinel check
  // fails if a column of water takes more.
  std::vector<int> draws(30 * GridRows, 0);
  script(draws);
  for (int i = 0; i < 30; ++i) {
    game.stepUnits = 4096;
    advanceScroll();
  }
  EXPECT_EQ(game.columnsThisLevel, 30);
  EXPECT_EQ(occupied(), 0);
  for (int32_t v : terrain)
    EXPECT_EQ(v, WaterDeep);
  EXPECT_TRUE(allDrawsUsed());
}

TEST_F(ScrollTest, StepsMakeAtMostOneColumnEach) {
  struct Step {
    int32_t units;
    int columns; // columns made so far
    int32_t scrollUnits;
  };
  struct Case {
    int32_t start;
    std::vector<Step> steps;
  };
  // A column is 4096 units, and a step makes one at most, keeping the rest: 10000 leaves 5904, and
  // 100 more gives 6004, then 1908. In the last case, steps of zero units work off the backlog
  // until less than a column remains.
  const Case cases[] = {
      {0, {{4095, 0, 4095}, {1, 1, 0}}},
      {4000, {{200, 1, 104}}},
      {0, {{10000, 1, 5904}, {100, 2, 1908}}},
      {0, {{3 * 4096, 1, 2 * 4096}, {0, 2, 4096}, {0, 3, 0}, {0, 3, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    game.scrollUnits = k.start;
    game.columnsThisLevel = 0;
    for (const Step& s : k.steps) {
      TerrainGrid before = terrain;
      int columnsBefore = game.columnsThisLevel;
      game.stepUnits = s.units;
      advanceScroll();
      EXPECT_EQ(game.columnsThisLevel, s.columns);
      EXPECT_EQ(game.scrollUnits, s.scrollUnits);
      // Cell 0 is the top of column 0 and must now hold what the top of column 1 held.
      if (game.columnsThisLevel > columnsBefore)
        EXPECT_EQ(terrain[0], before[GridRows]) << "the course moved one column left";
      else
        EXPECT_EQ(terrain, before);
    }
  }
}

TEST_F(ScrollTest, TheTwoHundredthColumnRaisesTheLevel) {
  struct Case {
    int32_t level;
    int32_t score;
    int32_t scoreAfter;
  };
  // The bonus is 1000 times the new level: from level 4 with 50 points, 50 + 5000 = 5050. The last
  // case would pass the largest int32_t and must stop there.
  const Case cases[] = {
      {1, 0, 2000},
      {4, 50, 5050},
      {9, std::numeric_limits<int32_t>::max() - 5, std::numeric_limits<int32_t>::max()},
  };
  for (Case k : cases) {
    SCOPED_TRACE(k.level);
    game.level = k.level;
    game.score = k.score;
    game.activeBanner = NoBanner;
    // The first step makes column 199 (4000 + 100 leaves 4 units) and must not raise the level;
    // the second makes the two hundredth.
    game.columnsThisLevel = 198;
    game.scrollUnits = 4000;
    game.stepUnits = 100;
    advanceScroll();
    EXPECT_EQ(game.columnsThisLevel, 199);
    EXPECT_EQ(game.activeBanner, NoBanner);
    game.stepUnits = 4096;
    advanceScroll();
    EXPECT_EQ(game.columnsThisLevel, 0);
    EXPECT_EQ(game.level, k.level + 1);
    EXPECT_EQ(game.activeBanner, LevelUp);
    EXPECT_EQ(game.score, k.scoreAfter);
  }
}

TEST_F(ScrollTest, TheLevelSkipStartsTheNextTwoHundredColumnsAfresh) {
  // If these 150 columns were kept, the next level would come after 50 more instead of 200.
  game.columnsThisLevel = 150;
  levelUp();
  EXPECT_EQ(game.level, 2);
  EXPECT_EQ(game.score, 2000);
  EXPECT_EQ(game.columnsThisLevel, 0);
  // Set once, because advanceScroll leaves stepUnits alone: each call below adds exactly one
  // column.
  game.stepUnits = 4096;
  for (int i = 0; i < 199; ++i) {
    resetEntities();
    advanceScroll();
  }
  EXPECT_EQ(game.level, 2);
  advanceScroll();
  EXPECT_EQ(game.level, 3);
  EXPECT_EQ(game.score, 5000);
}

TEST_F(ScrollTest, SpecialObjectsWidenWithTheLevel) {
  constexpr int Top = 32767; // the largest draw picks the last kind on offer
  struct Case {
    int32_t level;
    int pick; // the draw of the choice
    EntityKind kind;
    int row;
    int32_t pixelY;
  };
  // The choice runs over Golfer, Flag, Ball, then Mine from level 10 and Tank from level 25, so
  // the pairs 9/10 and 24/25 sit on the limits. The y is 48 pixels per row plus an offset of the
  // kind, such as 9 for a mine. The last case takes the draw just below Ball, 21845, which must
  // still give Flag.
  const Case cases[] = {
      {9, Top, Ball, 0, 20},
      {10, Top, Mine, 1, 48 + 9},
      {24, Top, Mine, 2, 96 + 9},
      {25, Top, Tank, 3, 144},
      {25, drawFor(0, 5), Golfer, 4, 192 + 16},
      {25, drawFor(1, 5), Flag, 5, 240 + 16},
      {25, drawFor(2, 5), Ball, 6, 288 + 20},
      {25, drawFor(3, 5), Mine, 9, 432 + 9},
      {1, drawFor(2, 3) - 1, Flag, 7, 336 + 16},
  };
  for (Case k : cases) {
    SCOPED_TRACE(k.level);
    SCOPED_TRACE(k.kind);
    resetEntities();
    setColumn10(Grass);
    game.level = k.level;
    // In order: whether a special object comes (0 means yes), its row, its kind, and the row of
    // the column's own golfer.
    std::vector<int> draws{0, drawFor(k.row, 10), k.pick, drawFor(8, 10)};
    script(draws);
    spawnColumnObjects();
    EXPECT_TRUE(allDrawsUsed());
    EXPECT_EQ(entities[0].kind, k.kind);
    EXPECT_EQ(entities[0].x, 640 * 64);
    EXPECT_EQ(entities[0].y, k.pixelY * 64);
    // A golfer that comes as the special object starts at substate 0, unlike the column's golfer,
    // who is already Golfing.
    EXPECT_EQ(entities[0].substate, 0);
    EXPECT_EQ(entities[1].kind, Golfer);
    EXPECT_EQ(entities[1].y, (8 * 48 + 16) * 64);
    EXPECT_EQ(entities[1].substate, Golfing);
    EXPECT_EQ(occupied(), 2);
  }
}

TEST_F(ScrollTest, HalfTheColumnsBringOnlyTheirGolfer) {
  setColumn10(Grass);
  // 16384 is exactly 0.5 and already falls on the side without a special object, so no kind is
  // drawn.
  std::vector<int> draws{16384, drawFor(2, 10)};
  script(draws);
  spawnColumnObjects();
  EXPECT_TRUE(allDrawsUsed());
  EXPECT_EQ(occupied(), 1);
  EXPECT_EQ(entities[0].kind, Golfer);
  EXPECT_EQ(entities[0].y, (2 * 48 + 16) * 64);
}

TEST_F(ScrollTest, RowsAreDrawnUntilOneIsLand) {
  setColumn10(Water);
  terrain[10 * GridRows + 9] = Sand;
  terrain[10 * GridRows + 2] = WaterDeep;
  // Special object: rows 0, 2, 3 refused, 9 taken; then its choice; the golfer: 5, then 9.
  std::vector<int> draws{0,     drawFor(0, 10), drawFor(2, 10), drawFor(3, 10), drawFor(9, 10),
                         20000, drawFor(5, 10), drawFor(9, 10)};
  script(draws);
  spawnColumnObjects();
  EXPECT_TRUE(allDrawsUsed());
  // At level 1 three kinds are on offer, and 20000 * 3 / 32768 is 1.83, which selects number 1,
  // the flag.
  EXPECT_EQ(entities[0].kind, Flag);
  EXPECT_EQ(entities[0].y, (9 * 48 + 16) * 64);
  EXPECT_EQ(entities[1].kind, Golfer);
  EXPECT_EQ(entities[1].y, 448 * 64);
}

TEST_F(ScrollTest, TheLastFreeSlotTakesTheSpecialObject) {
  for (Entity& e : entities)
    e = Entity{Mine, 1, 2, 3, 4.0f, 5};
  entities[100].kind = Free;
  EntityPool before = entities;
  setColumn10(Grass);
  // The golfer's row is still drawn although the flag has taken the last slot; the golfer is then
  // dropped without replacing another object.
  std::vector<int> draws{0, drawFor(1, 10), drawFor(1, 3), drawFor(4, 10)};
  script(draws);
  spawnColumnObjects();
  EXPECT_TRUE(allDrawsUsed());
  EXPECT_EQ(entities[100].kind, Flag);
  for (int i = 0; i < PoolSize; ++i)
    if (i != 100) {
      EXPECT_EQ(entities[i].kind, before[i].kind);
    }
}

// A 100 s stall is one step of 1228800 units, caught up a column a step with nothing cut: 307
// columns, so one level-up, before the course is back inside its first column.
TEST_F(ScrollTest, AHundredSecondStallIsCaughtUpWhole) {
  game.scrollUnits = 0;
  game.stepUnits = 1228800;
  advanceScroll();
  int steps = 1;
  // Later steps each add 100 units and remove 4096, a net 3996. From 1224704 after the first step,
  // that takes 306 more steps and ends at 1928.
  game.stepUnits = 100;
  while (game.scrollUnits >= 4096) {
    advanceScroll();
    ++steps;
  }
  EXPECT_EQ(steps, 307);
  EXPECT_EQ(game.level, 2);
  EXPECT_EQ(game.columnsThisLevel, 107);
  EXPECT_EQ(game.scrollUnits, 1228800 + 306 * 100 - 307 * 4096);
}

TEST_F(ScrollTest, LongStepsAtTheCapNeitherOverflowNorLoseColumns) {
  game.scrollUnits = std::numeric_limits<int32_t>::max() - 10;
  game.stepUnits = MaxStepUnits;
  advanceScroll();
  // The sum would exceed an int32_t, so it is held at the maximum before one column is taken off.
  EXPECT_EQ(game.scrollUnits, std::numeric_limits<int32_t>::max() - 4096);
  EXPECT_EQ(game.columnsThisLevel, 1);
}

} // namespace
