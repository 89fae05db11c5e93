// The terrain grid: lakes and shores, spreading, new columns and tile drawing.
#include "assets/sprites.h"
#include "course/terrain.h"
#include "platform/screen.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The draw k / 32768 whose floor(r * n) is value.
int drawFor(int value, int n) {
  return (value * 32768 + n - 1) / n;
}

struct Cell {
  int column;
  int row;
  int32_t value;
};

void setGrid(const std::vector<Cell>& cells) {
  terrain.fill(Grass);
  for (const Cell& c : cells)
    terrain[c.column * GridRows + c.row] = c.value;
}

// Every cell is 3 minus its Manhattan distance to the nearest lake, but not below Grass.
int32_t shoreValue(const std::vector<std::pair<int, int>>& lakes, int c, int r) {
  int best = 99;
  for (auto [lc, lr] : lakes)
    best = std::min(best, std::abs(c - lc) + std::abs(r - lr));
  return std::max(0, 3 - best);
}

class TerrainTest : public ::testing::Test {
protected:
  void SetUp() override { resetWholeGame(); }
  void TearDown() override { scriptRandomDraws(nullptr, 0); }
};

TEST_F(TerrainTest, FirstCourseHasLakesWithShoresClippedAtTheEdges) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> lakes;
  };
  const Case cases[] = {
      {"centre", {{5, 4}, {5, 4}, {5, 4}, {5, 4}}},
      {"corner", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"far corner and neighbours", {{10, 9}, {9, 9}, {3, 2}, {4, 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> draws;
    for (auto [c, r] : k.lakes) {
      draws.push_back(drawFor(c, GridColumns));
      draws.push_back(drawFor(r, GridRows));
    }
    draws.push_back(12345);
    scriptRandomDraws(draws.data(), static_cast<int>(draws.size()));
    generateCourse();
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridRows; ++r)
        EXPECT_EQ(cellAt(c, r), shoreValue(k.lakes, c, r)) << "cell " << c << "," << r;
    EXPECT_EQ(randomFraction(), 12345 / 32768.0) << "eight draws, no more";
  }
}

TEST_F(TerrainTest, CentreLakeSpelledOut) {
  const int draws[] = {drawFor(5, 11), drawFor(4, 10), drawFor(5, 11), drawFor(4, 10),
                       drawFor(5, 11), drawFor(4, 10), drawFor(5, 11), drawFor(4, 10)};
  scriptRandomDraws(draws, 8);
  generateCourse();
  EXPECT_EQ(cellAt(5, 4), Water);
  for (auto [c, r] : {std::pair{4, 4}, {6, 4}, {5, 3}, {5, 5}})
    EXPECT_EQ(cellAt(c, r), Sand);
  int grassSand = 0;
  for (int32_t v : terrain)
    grassSand += v == GrassSand;
  EXPECT_EQ(grassSand, 8);
  EXPECT_EQ(cellAt(0, 0), Grass);
}

TEST_F(TerrainTest, SeededCoursesFollowTheShoreRuleAndHaveNoDeepWater) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    seedRandomWith(seed);
    generateCourse();
    std::vector<std::pair<int, int>> lakes;
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridRows; ++r)
        if (cellAt(c, r) == Water) lakes.emplace_back(c, r);
    ASSERT_FALSE(lakes.empty());
    ASSERT_LE(lakes.size(), 4u);
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridRows; ++r)
        ASSERT_EQ(cellAt(c, r), shoreValue(lakes, c, r)) << "seed " << seed;
  }
}

TEST_F(TerrainTest, SpreadRaisesOnlyItsColumnAsIfFromTheValuesBefore) {
  // Random grids of every value: the in-place pass must agree with a pass over a copy.
  srand(7);
  for (int trial = 0; trial < 40; ++trial) {
    for (int32_t& v : terrain)
      v = rand() % 5;
    for (int column = 0; column < GridColumns; ++column) {
      TerrainGrid before = terrain;
      spreadColumn(column);
      for (int c = 0; c < GridColumns; ++c) {
        for (int r = 0; r < GridRows; ++r) {
          int32_t expect = before[c * GridRows + r];
          if (c == column) {
            for (int dx = -3; dx <= 3; ++dx)
              for (int dy = -3; dy <= 3; ++dy) {
                int nc = c + dx, nr = r + dy;
                if (nc < 0 || nc > 10 || nr < 0 || nr > 9) continue;
                expect = std::max(expect, before[nc * GridRows + nr] - std::abs(dx) - std::abs(dy));
              }
          }
          ASSERT_EQ(cellAt(c, r), expect) << "column " << column << " cell " << c << "," << r;
        }
      }
    }
  }
  terrain.fill(Grass);
  spreadColumn(4);
  for (int32_t v : terrain)
    EXPECT_EQ(v, Grass);
}

TEST_F(TerrainTest, ShiftMovesEveryColumnLeftAndKeepsColumnTen) {
  for (int i = 0; i < GridColumns * GridRows; ++i)
    terrain[i] = i;
  shiftColumns();
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r)
      EXPECT_EQ(cellAt(c, r), (c < 10 ? c + 1 : 10) * GridRows + r);
}

TEST_F(TerrainTest, NewColumnDeepWaterFollowsTheLevelBound) {
  constexpr int Hit = 0;
  constexpr int Miss = 32767;
  struct Case {
    const char* name;
    int level;
    std::vector<Cell> before;
    std::vector<int> hitRows;
    int32_t row4;
    std::vector<int32_t> column10; // empty: only row 4 is checked
  };
  // Column 9 holds water at row 4, so the first spread leaves Sand at (10, 4).
  const Cell lake{9, 4, Water};
  const std::vector<int32_t> sandAtRow4{0, 0, 0, 1, 2, 1, 0, 0, 0, 0};
  const Case cases[] = {
      {"level 1, no deep water near", 1, {lake}, {4}, WaterDeep, {0, 1, 2, 3, 4, 3, 2, 1, 0, 0}},
      {"level 1, one deep cell near", 1, {lake, {7, 9, WaterDeep}}, {4}, Water, {}},
      {"level 2, one deep cell near", 2, {lake, {8, 0, WaterDeep}}, {4}, WaterDeep, {}},
      {"level 2, two deep cells near",
       2,
       {lake, {8, 0, WaterDeep}, {7, 9, WaterDeep}},
       {4},
       Water,
       {}},
      {"level 4, water capped at deep", 4, {{9, 4, WaterDeep}}, {4}, WaterDeep, {}},
      {"grass that wins becomes sand", 1, {}, {4}, Sand, sandAtRow4},
      {"no winning draw", 1, {lake}, {}, Sand, sandAtRow4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setGrid(k.before);
    for (int r = 0; r < GridRows; ++r)
      terrain[10 * GridRows + r] = WaterDeep; // stale values
    TerrainGrid before = terrain;
    game.level = k.level;
    std::vector<int> draws(GridRows, Miss);
    for (int r : k.hitRows)
      draws[r] = Hit;
    draws.push_back(777);
    scriptRandomDraws(draws.data(), static_cast<int>(draws.size()));
    fillNewColumn();
    EXPECT_EQ(randomFraction(), 777 / 32768.0) << "ten draws, no more";
    EXPECT_EQ(cellAt(10, 4), k.row4);
    for (size_t r = 0; r < k.column10.size(); ++r)
      EXPECT_EQ(cellAt(10, r), k.column10[r]) << r;
    for (int i = 0; i < 10 * GridRows; ++i)
      EXPECT_EQ(terrain[i], before[i]) << "cell " << i;
  }
}

// One picture of a single pixel for each terrain type, registered as a set of its own.
class TerrainDrawTest : public TerrainTest {
protected:
  void SetUp() override {
    TerrainTest::SetUp();
    ASSERT_TRUE(openScreen());
    for (int t = 0; t < 5; ++t) {
      Image* image = createImage(1, 1);
      image->pixels[0] = colours[t];
      registry.sets.push_back(new SpriteSet{"tile", 1, {image}});
      terrainSprite[t] = registry.count++;
    }
  }
  void TearDown() override {
    releaseArt();
    TerrainTest::TearDown();
  }
  // Magenta too: opaque tiles copy every pixel.
  const uint32_t colours[5] = {0x000010, 0x000011, 0x000012, 0xFF00FF, 0x000014};
};

TEST_F(TerrainDrawTest, TilesLandAtTheScrolledPositions) {
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r)
      terrain[c * GridRows + r] = (c + r) % 5;
  struct Case {
    int32_t scrollUnits;
    int firstColumn; // the leftmost column on the page, at pixel 0
  };
  for (Case k : {Case{0, 0}, Case{4095, 1}}) {
    SCOPED_TRACE(k.scrollUnits);
    clearScreen();
    game.scrollUnits = k.scrollUnits;
    drawTerrain();
    const uint32_t* page = pagePixels(workPageIndex());
    int painted = 0;
    for (int i = 0; i < PagePixels; ++i)
      painted += page[i] != 0;
    EXPECT_EQ(painted, 100);
    for (int c = k.firstColumn; c < k.firstColumn + 10; ++c)
      for (int r = 0; r < GridRows; ++r)
        EXPECT_EQ(page[r * 48 * ScreenWidth + (c - k.firstColumn) * 64], colours[cellAt(c, r)])
            << "cell " << c << "," << r;
  }
}

TEST_F(TerrainDrawTest, AMissingSetLeavesItsTilesUndrawn) {
  terrain.fill(Sand);
  terrain[0] = Grass;
  terrainSprite[Sand] = -1;
  clearScreen();
  game.scrollUnits = 0;
  drawTerrain();
  const uint32_t* page = pagePixels(workPageIndex());
  int painted = 0;
  for (int i = 0; i < PagePixels; ++i)
    painted += page[i] != 0;
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(page[0], colours[Grass]);
}

// Tiles as wide as the game's, one row tall: row 0 of the page shows where each column landed.
class TerrainSeamTest : public TerrainTest {
protected:
  void SetUp() override {
    TerrainTest::SetUp();
    ASSERT_TRUE(openScreen());
    for (int t = 0; t < 5; ++t) {
      Image* image = createImage(64, 1);
      for (int x = 0; x < 64; ++x)
        image->pixels[x] = static_cast<uint32_t>(0x100 + t);
      registry.sets.push_back(new SpriteSet{"tile", 1, {image}});
      terrainSprite[t] = registry.count++;
    }
    // Neighbouring columns differ, so every seam is a change of colour.
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridRows; ++r)
        terrain[c * GridRows + r] = c % 5;
  }
  void TearDown() override {
    releaseArt();
    TerrainTest::TearDown();
  }
  // Draws at scrollUnits and returns row 0 of the page, 0 where no tile landed.
  std::vector<uint32_t> drawnRow(int32_t scrollUnits) {
    uint32_t* row = mutablePagePixels(workPageIndex());
    std::fill(row, row + ScreenWidth, 0u);
    game.scrollUnits = scrollUnits;
    drawTerrain();
    return std::vector<uint32_t>(row, row + ScreenWidth);
  }
};

// Where a tile lands when its own position is rounded, halves away from zero.
int tileByTileLeft(int column, int32_t scrollUnits) {
  double x = column * 64 - scrollUnits / 64.0;
  return static_cast<int>(x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
}

TEST_F(TerrainSeamTest, NoColumnOfPixelsIsLeftUncoveredAtAHalf) {
  // 64m + 32: tile by tile, pixel 63 - m was covered by no tile.
  for (int32_t units : {32, 672, 4064}) {
    std::vector<uint32_t> row = drawnRow(units);
    EXPECT_EQ(std::count(row.begin(), row.end(), 0u), 0) << units;
  }
}

TEST_F(TerrainSeamTest, TilesAlwaysMeetAndMoveOnlyAtHalves) {
  std::vector<int32_t> cases;
  for (int32_t units = 0; units < 2 * 4096; ++units)
    cases.push_back(units);
  for (int32_t units : {1048576 + 31, 1048576 + 32, 1048576 + 33})
    cases.push_back(units);
  for (int32_t units : cases) {
    SCOPED_TRACE(units);
    std::vector<uint32_t> row = drawnRow(units);
    // Past one column the course ends short of the right edge; before its end nothing is bare.
    auto end = std::find(row.begin(), row.end(), 0u);
    ASSERT_EQ(std::count(end, row.end(), 0u), row.end() - end) << "a gap between tiles";
    for (int c = 1; c < GridColumns; ++c) {
      // The seam is where column c's colour begins: the shared offset rounded with halves
      // upward, which for a column with a positive x is exactly where it lands on its own.
      double x = c * 64 - units / 64.0;
      int seam = static_cast<int>(std::floor(x + 0.5));
      if (x > 0) {
        ASSERT_EQ(seam, tileByTileLeft(c, units)) << "column " << c;
      }
      if (seam <= 0 || seam >= end - row.begin()) continue;
      ASSERT_EQ(row[seam], 0x100u + c % 5) << "column " << c;
      ASSERT_EQ(row[seam - 1], 0x100u + (c - 1) % 5) << "column " << c;
    }
  }
}

// Tiles of the game's own size, every pixel naming its tile and place, over a page that holds
// something already: whatever order the tiles are laid in, the page must come out exactly as
// when each tile is put in turn, column by column, gaps and all.
class TerrainCellTest : public TerrainTest {
protected:
  void SetUp() override {
    TerrainTest::SetUp();
    ASSERT_TRUE(openScreen());
    for (int t = 0; t < 5; ++t) {
      Image* image = createImage(64, 48);
      for (int i = 0; i < 64 * 48; ++i)
        image->pixels[i] = static_cast<uint32_t>(t << 16 | i);
      registry.sets.push_back(new SpriteSet{"tile", 1, {image}});
      terrainSprite[t] = registry.count++;
    }
    for (int i = 0; i < GridColumns * GridRows; ++i)
      terrain[i] = (i * 7) % 5;
  }
  void TearDown() override {
    releaseArt();
    TerrainTest::TearDown();
  }
  void fillWithOldPicture() {
    uint32_t* page = mutablePagePixels(workPageIndex());
    for (int i = 0; i < PagePixels; ++i)
      page[i] = 0xEE000000u | static_cast<uint32_t>(i);
  }
  std::vector<uint32_t> drawnOneByOne() {
    fillWithOldPicture();
    const int offset = static_cast<int>(std::floor(-game.scrollUnits / 64.0 + 0.5));
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridRows; ++r) {
        int32_t type = cellAt(c, r);
        const Image* frame =
            type < Grass || type > WaterDeep ? nullptr : currentFrame(terrainSprite[type]);
        if (frame) putImage(c * 64.0f + offset, r * 48.0f, *frame, Opaque);
      }
    const uint32_t* page = pagePixels(workPageIndex());
    return std::vector<uint32_t>(page, page + PagePixels);
  }
  // Idle, as after a real sleep: the rows go through a buffer and past the cache.
  std::vector<uint32_t> drawn(bool idle) {
    fillWithOldPicture();
    if (idle) notePagesLeftIdle();
    drawTerrain();
    setPages(workPageIndex(), visiblePageIndex());
    const uint32_t* page = pagePixels(workPageIndex());
    return std::vector<uint32_t>(page, page + PagePixels);
  }
};

TEST_F(TerrainCellTest, TheWholePageIsAsIfEachTileWerePutInTurn) {
  struct Case {
    const char* name;
    void (*arrange)();
  };
  const Case cases[] = {
      {"every tile there", [] {}},
      {"a set missing", [] { terrainSprite[Sand] = -1; }},
      {"a cell out of range", [] { terrain[3 * GridRows + 4] = 9; }},
      {"a tile of another size",
       [] {
         Image* wide = createImage(70, 50);
         std::fill(wide->pixels, wide->pixels + 70 * 50, 0x00ABCDEFu);
         registry.sets.push_back(new SpriteSet{"wide", 1, {wide}});
         terrainSprite[Water] = registry.count++;
       }},
  };
  // Each case adds to the ones before it.
  for (const Case& k : cases) {
    k.arrange();
    for (int32_t units : {0, 1, 31, 32, 33, 672, 4064, 4095, -700, 4096 * 12 + 5, 1048576 + 33}) {
      SCOPED_TRACE(std::string(k.name) + ", scrollUnits " + std::to_string(units));
      game.scrollUnits = units;
      std::vector<uint32_t> expected = drawnOneByOne();
      ASSERT_EQ(drawn(false), expected);
      ASSERT_EQ(drawn(true), expected);
    }
  }
}

} // namespace
