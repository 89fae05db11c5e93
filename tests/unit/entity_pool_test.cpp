// The entity pool: free slots, placing, clearing, and drawing in slot order.
#include "actors/entity_pool.h"
#include "assets/sprites.h"
#include "platform/screen.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks the entity pool by writing slots of the shared entities array directly, calling the
// pool's functions, and reading the slots or the work page back. Positions are stored in units of
// 1/64 pixel, so tests that fill slots by hand multiply by 64, while spawnEntity takes whole
// pixels. The drawing tests build on the plain fixture and give each sprite index its own colour,
// so a pixel's value tells which picture landed there. They clear the page, draw, and read it back
// without a flip.
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

class EntityPoolTest : public ::testing::Test {
protected:
  void SetUp() override { resetWholeGame(); }
};

// Slot 1 is the lowest free one, between two used slots. Pixels are scaled by 64: -3 becomes -192
// and 640 becomes 40960. The last argument ends up in substate.
TEST_F(EntityPoolTest, NewEntitiesTakeTheLowestFreeSlotWithFreshFields) {
  // A used slot keeps stale fields when freed; a new entity must not inherit them.
  entities[0] = Entity{Flag, 1, 1, 0, 0.0f, 0};
  entities[1] = Entity{Free, 77, 88, 384, 12.5f, 3};
  entities[2] = Entity{Mine, 1, 1, 0, 0.0f, 0};
  spawnEntity(Tank, -3, 640, 0);
  EXPECT_EQ(findFreeSlot(), 3);
  const Entity& e = entities[1];
  EXPECT_EQ(e.kind, Tank);
  EXPECT_EQ(e.x, -192);
  EXPECT_EQ(e.y, 40960);
  EXPECT_EQ(e.velocity, 0);
  EXPECT_EQ(e.lastShot, 0.0f);
  EXPECT_EQ(e.substate, 0);
  spawnEntity(Club, 0, 0, 2);
  EXPECT_EQ(entities[3].kind, Club);
  EXPECT_EQ(entities[3].substate, 2);
}

TEST_F(EntityPoolTest, PixelPositionsBecomeSubpixelsExactlyOrStopAtTheEnds) {
  struct Case {
    int32_t pixel;
    int32_t units;
  };
  // 33554431 * 64 = 2147483584 still fits, and -33554432 * 64 is exactly the lowest int32_t. One
  // pixel more, 33554432, would give 2147483648, so it stops at the highest value instead of
  // wrapping.
  const Case cases[] = {
      {0, 0},
      {-3, -192},
      {640, 40960},
      {33554431, 2147483584},
      {-33554432, Int32Min},
      {33554432, Int32Max},
      {Int32Max, Int32Max},
      {Int32Min, Int32Min},
  };
  for (Case k : cases) {
    // Emptying the pool makes every spawn land in slot 0, where the checks look.
    resetEntities();
    spawnEntity(Ball, k.pixel, k.pixel, 0);
    EXPECT_EQ(entities[0].x, k.units) << k.pixel;
    EXPECT_EQ(entities[0].y, k.units) << k.pixel;
  }
}

TEST_F(EntityPoolTest, AFullPoolDropsNewEntitiesSilently) {
  // Each slot gets its own x, so an overwritten slot would show: the golfer would store 5 * 64 =
  // 320.
  for (int i = 0; i < PoolSize; ++i)
    entities[i] = Entity{Flag, i, -i, 0, 0.0f, 0};
  EXPECT_EQ(findFreeSlot(), -1);
  spawnEntity(Golfer, 5, 5, 0);
  for (int i = 0; i < PoolSize; ++i) {
    EXPECT_EQ(entities[i].kind, Flag);
    EXPECT_EQ(entities[i].x, i);
  }
  entities[300].kind = Free;
  EXPECT_EQ(findFreeSlot(), 300) << "the pool has 301 slots";
}

TEST_F(EntityPoolTest, ResetClearsEverySlot) {
  // Every field is made nonzero first, so one that the reset forgot would be seen.
  for (Entity& e : entities)
    e = Entity{Tank, 9, 9, 9, 9.0f, 9};
  resetEntities();
  for (const Entity& e : entities) {
    EXPECT_EQ(e.kind, Free);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.velocity, 0);
    EXPECT_EQ(e.lastShot, 0.0f);
    EXPECT_EQ(e.substate, 0);
  }
}

// A two-pixel picture of its own colour in every slot that entities draw through.
class EntityDrawTest : public EntityPoolTest {
protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the reset has to be called by name, and before the
    // sets are added.
    EntityPoolTest::SetUp();
    ASSERT_TRUE(openScreen());
    for (int s = 0; s < 5; ++s)
      golferSprite[s] = addSet(0x100 + s);
    for (int v = 0; v < 3; ++v)
      clubSprite[v] = addSet(0x200 + v);
    // This covers the golfer and the club too. Their expected colours come from 0x100 and 0x200
    // instead, which shows that their substate picks the picture, not their kind.
    for (int k = 0; k < EntityKindCount; ++k)
      kindSprite[k] = addSet(0x300 + k);
    // The tank's left pixel is the key colour and must be skipped.
    registry.sets[kindSprite[Tank]]->frames[0]->pixels[0] = KeyColour;
  }
  void TearDown() override { releaseArt(); }
  static int32_t addSet(uint32_t colour) {
    Image* image = createImage(2, 1);
    image->pixels[0] = image->pixels[1] = colour;
    registry.sets.push_back(new SpriteSet{"entity", 1, {image}});
    // The index returned is that of the set just pushed, which holds only while count equals the
    // size of sets.
    return registry.count++;
  }
  // There is no bounds check: x = -1 would read the end of the row above, so callers must keep x
  // and y on the page.
  static uint32_t pixel(int x, int y) { return pagePixels(workPageIndex())[y * ScreenWidth + x]; }
  static int paintedPixels() {
    int n = 0;
    for (int i = 0; i < PagePixels; ++i)
      n += pagePixels(workPageIndex())[i] != 0;
    return n;
  }
};

TEST_F(EntityDrawTest, EachEntityShowsItsPictureAtItsRoundedPosition) {
  struct Case {
    Entity entity;
    int pixelX; // where the picture's left pixel lands
    int pixelY;
    uint32_t colour;
  };
  // Halves round away from zero: 32 units (0.5) land on 1, -32 on -1, and 50 * 64 + 32 on 51,
  // while 31 units stay on 0.
  const Case cases[] = {
      {{Golfer, 100 * 64, 10 * 64, 0, 0.0f, Stop}, 100, 10, 0x101},
      {{Golfer, 100 * 64, 12 * 64, 0, 0.0f, RunForward}, 100, 12, 0x104},
      {{Club, 32, 20 * 64, 0, 0.0f, 2}, 1, 20, 0x202},
      {{Flag, 31, 30 * 64 + 31, 0, 0.0f, 0}, 0, 30, 0x303},
      {{Mine, -32, 40 * 64 - 32, 0, 0.0f, 0}, -1, 40, 0x307},
      {{Shell, 638 * 64 + 32, 50 * 64 + 32, 0, 0.0f, 0}, 639, 51, 0x309},
  };
  int slot = 0;
  for (const Case& k : cases)
    entities[slot++] = k.entity;
  clearScreen();
  drawEntities();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entity.kind);
    // One pixel on either side is checked as well, so a picture that is shifted or too wide fails.
    for (int dx = -1; dx <= 2; ++dx) {
      int x = k.pixelX + dx;
      if (x < 0 || x >= ScreenWidth) continue;
      EXPECT_EQ(pixel(x, k.pixelY), dx == 0 || dx == 1 ? k.colour : 0u) << "x " << x;
    }
  }
  // Six pictures of two pixels make 12, less the mine's pixel at x = -1 and the shell's at 640,
  // both cut off at the screen's edges.
  EXPECT_EQ(paintedPixels(), 10);
}

TEST_F(EntityDrawTest, HigherSlotsDrawOverLowerOnesAndTheKeyColourIsSkipped) {
  // The ball covers x 200 and 201, the flag 201 and 202. They meet at 201, where slot 9 must win
  // although it was filled first.
  entities[9] = Entity{Ball, 200 * 64, 200 * 64, 0, 0.0f, 0};
  entities[4] = Entity{Flag, 201 * 64, 200 * 64, 0, 0.0f, 0};
  entities[7] = Entity{Tank, 300 * 64, 300 * 64, 0, 0.0f, 0};
  clearScreen();
  drawEntities();
  EXPECT_EQ(pixel(200, 200), 0x305u);
  EXPECT_EQ(pixel(201, 200), 0x305u);
  EXPECT_EQ(pixel(202, 200), 0x303u);
  EXPECT_EQ(pixel(300, 300), 0u);
  EXPECT_EQ(pixel(301, 300), 0x308u);
}

TEST_F(EntityDrawTest, MissingSetsAndAnEmptyPoolDrawNothing) {
  entities[0] = Entity{Golfer, 0, 0, 0, 0.0f, Golfing};
  entities[1] = Entity{Club, 0, 64, 0, 0.0f, 1};
  entities[2] = Entity{Ball, 0, 128, 0, 0.0f, 0};
  // A set index of -1 means no picture. The ball in the later slot must still appear, so a missing
  // set may not end the drawing loop.
  golferSprite[Golfing] = -1;
  clubSprite[1] = -1;
  clearScreen();
  drawEntities();
  EXPECT_EQ(paintedPixels(), 2);
  EXPECT_EQ(pixel(0, 2), 0x305u);
  resetEntities();
  clearScreen();
  drawEntities();
  EXPECT_EQ(paintedPixels(), 0);
}

} // namespace
