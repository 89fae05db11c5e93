// The collision pass: boxes, scoring, the hole walk, run ends and the deep-water probes.
#include "actors/entity_pool.h"
#include "assets/sound.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "rules/collisions.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "platform/page_flip.h"
#include "shell/run_loop.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

// The cart's box starts at (cart + 704, cart + 192) and is 2624 x 2688.
constexpr int32_t CartX = 16000;
constexpr int32_t CartY = 13824;
constexpr int32_t BoxLeft = CartX + 704;
constexpr int32_t BoxTop = CartY + 192;

class Collisions : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    openScreen();
    flipPages(); // steady state: the next flip shows the page drawn
    entities.fill(Entity{});
    terrain.fill(Grass);
    game.cart.x = CartX;
    game.cart.y = CartY;
  }
  void TearDown() override { resetWholeGame(); }

  static Entity& place(int slot, int32_t kind, int32_t x, int32_t y) {
    entities[slot] = Entity{kind, x, y, 0, 0.0f, 0};
    return entities[slot];
  }
  static void setCell(int column, int row, int32_t type) {
    terrain[column * GridRows + row] = type;
  }
};

TEST(Overlaps, StrictOnEveryEdgeAndFreeOfOverflow) {
  struct Case {
    Box a, b;
    bool overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 10, 10}, false}, // touching on the right
      {{0, 0, 10, 10}, {9, 0, 10, 10}, true},
      {{10, 0, 10, 10}, {0, 0, 10, 10}, false}, // touching on the left
      {{0, 0, 10, 10}, {0, 10, 10, 10}, false}, // touching below
      {{0, 0, 10, 10}, {0, 9, 10, 10}, true},
      {{0, 10, 10, 10}, {0, 0, 10, 10}, false}, // touching above
      {{2, 2, 1, 1}, {0, 0, 10, 10}, true},     // inside
      {{0, 0, 10, 10}, {20, 20, 10, 10}, false},
      // Sums past the 32-bit range must not wrap negative.
      {{Int32Max - 10, 0, 100, 10}, {Int32Max - 5, 0, 5, 10}, true},
      {{Int32Max - 5, Int32Max - 5, 5, 5}, {Int32Max - 10, Int32Max - 10, 100, 100}, true},
      {{-2147483647 - 1, 0, Int32Max, 10}, {-1, 0, 10, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlaps(c.a, c.b), c.overlap)
        << c.a.left << "," << c.a.top << " vs " << c.b.left << "," << c.b.top;
  }
}

TEST_F(Collisions, GolferAtTheBoxEdges) {
  struct Case {
    int32_t x, y;
    bool runOver;
  } cases[] = {
      {BoxLeft - 1024, BoxTop, false}, // ends exactly at the box's left edge
      {BoxLeft - 1023, BoxTop, true},  {BoxLeft + 2624, BoxTop, false},
      {BoxLeft + 2623, BoxTop, true},  {BoxLeft, BoxTop - 1024, false},
      {BoxLeft, BoxTop - 1023, true},  {BoxLeft, BoxTop + 2688, false},
      {BoxLeft, BoxTop + 2687, true},
  };
  for (const Case& c : cases) {
    SetUp();
    Entity& golfer = place(7, Golfer, c.x, c.y);
    golfer.substate = RunUp;
    checkCollisions();
    EXPECT_EQ(golfer.kind, c.runOver ? GolferBlood : Golfer) << c.x << "," << c.y;
    EXPECT_EQ(game.score, c.runOver ? 100 : 0) << c.x << "," << c.y;
    // Only the kind changes.
    EXPECT_EQ(golfer.x, c.x);
    EXPECT_EQ(golfer.substate, RunUp);
    EXPECT_EQ(game.endReason, Running);
  }
}

TEST_F(Collisions, TwoGolfersAndAFlagScore210) {
  place(0, Golfer, BoxLeft, BoxTop);
  place(5, Flag, BoxLeft + 1200, BoxTop);
  place(300, Golfer, BoxLeft, BoxTop + 1500);
  place(9, Flag, 0, 0); // far away: stays standing
  checkCollisions();
  EXPECT_EQ(game.score, 210);
  EXPECT_EQ(entities[0].kind, GolferBlood);
  EXPECT_EQ(entities[5].kind, FlagTired);
  EXPECT_EQ(entities[300].kind, GolferBlood);
  EXPECT_EQ(entities[9].kind, Flag);
  EXPECT_EQ(game.endReason, Running);
  // Knocked down already: nothing more next step.
  checkCollisions();
  EXPECT_EQ(game.score, 210);
}

TEST_F(Collisions, RunOverSoundFromTheRandomFraction) {
  struct Case {
    int k;
    int32_t sound;
  } cases[] = {
      {0, SoundRunOver1}, {8192, SoundRunOver2}, {24575, SoundRunOver3}, {32767, SoundRunOver4}};
  for (const Case& c : cases) {
    SetUp();
    int before[10];
    for (int id = 0; id < 10; ++id)
      before[id] = soundPlaysStarted(id);
    scriptRandomDraws(&c.k, 1);
    place(3, Golfer, BoxLeft, BoxTop);
    checkCollisions();
    for (int id = SoundRunOver1; id <= SoundRunOver4; ++id) {
      EXPECT_EQ(soundPlaysStarted(id) - before[id], id == c.sound ? 1 : 0) << c.k << " " << id;
    }
  }
}

TEST_F(Collisions, SlotOrderDecidesWhetherTheGolferIsRunOverBeforeTheMine) {
  struct Case {
    int golferSlot, mineSlot;
    bool runOver;
  } cases[] = {{4, 10, true}, {10, 4, false}};
  for (const Case& c : cases) {
    SetUp();
    place(c.golferSlot, Golfer, BoxLeft, BoxTop);
    place(c.mineSlot, Mine, BoxLeft + 100, BoxTop + 100);
    int presents = scripted::presents();
    checkCollisions();
    EXPECT_EQ(game.endReason, HitMine);
    EXPECT_EQ(entities[c.golferSlot].kind, c.runOver ? GolferBlood : Golfer);
    EXPECT_EQ(game.score, c.runOver ? 100 : 0);
    EXPECT_EQ(scripted::presents() - presents, 1); // one explosion screen
  }
}

TEST_F(Collisions, MinesTanksAndShellsEndTheRunWithAnExplosion) {
  struct Case {
    int32_t kind;
    int32_t reason;
    int32_t width, height;
  } cases[] = {
      {Mine, HitMine, 1856, 1856}, {Tank, HitTank, 4096, 3072}, {Shell, HitShell, 1280, 384}};
  for (const Case& c : cases) {
    // Touching the box from the upper left: no contact; one subpixel in: the end.
    for (int32_t inset : {0, 1}) {
      SetUp();
      place(20, c.kind, BoxLeft - c.width + inset, BoxTop - c.height + inset);
      int explosions = soundPlaysStarted(SoundExplode);
      double clock = scripted::now();
      checkCollisions();
      EXPECT_EQ(game.endReason, inset ? c.reason : Running) << c.kind;
      EXPECT_EQ(soundPlaysStarted(SoundExplode) - explosions, inset) << c.kind;
      EXPECT_DOUBLE_EQ(scripted::now() - clock, inset * 1.5) << c.kind;
    }
  }
}

TEST_F(Collisions, BallStruckByTheCartRollsAtFixedSpeed) {
  Entity& ball = place(2, Ball, BoxLeft + 10, BoxTop + 10);
  ball.velocity = 17;
  checkCollisions();
  EXPECT_EQ(ball.velocity, 384);
  ball.velocity = 200; // slowed by rolling; still in contact next step
  checkCollisions();
  EXPECT_EQ(ball.velocity, 384);
  EXPECT_EQ(ball.kind, Ball);
  EXPECT_EQ(game.score, 0);
}

TEST_F(Collisions, BallInAHoleScoresWhereverTheCartIs) {
  // The hole of a flag at (fx, fy) is (fx + 256, fy + 256), 512 x 512; a ball is 512 x 512.
  constexpr int32_t Fx = 4000, Fy = 5000;
  struct Case {
    int32_t ballX, ballY;
    bool sinks;
  } cases[] = {
      {Fx + 256, Fy + 256, true},
      {Fx - 255, Fy + 256, true},  // one subpixel over the hole's left
                                   // edge
      {Fx - 256, Fy + 256, false}, // touching the hole only
      {Fx + 767, Fy + 767, true},
      {Fx + 768, Fy + 256, false},
      {Fx + 256, Fy + 768, false},
      {Fx - 300, Fy - 300, false}, // on the flag but not in its hole
  };
  for (const Case& c : cases) {
    SetUp();
    scripted::advance(50.0);
    place(1, Flag, Fx, Fy);
    Entity& ball = place(6, Ball, c.ballX, c.ballY);
    ball.velocity = 300;
    int chimes = soundPlaysStarted(SoundHoleInOne);
    checkCollisions();
    EXPECT_EQ(ball.kind, c.sinks ? Free : Ball) << c.ballX << "," << c.ballY;
    EXPECT_EQ(game.score, c.sinks ? 200 : 0);
    EXPECT_EQ(game.activeBanner, c.sinks ? HoleInOne : NoBanner);
    EXPECT_EQ(soundPlaysStarted(SoundHoleInOne) - chimes, c.sinks ? 1 : 0);
    if (c.sinks) {
      EXPECT_FLOAT_EQ(game.bannerExpiry, 52.0f);
    }
    EXPECT_EQ(entities[1].kind, Flag);
    EXPECT_EQ(game.endReason, Running);
  }
}

TEST_F(Collisions, StruckBallOnAHoleSinksInTheSameStep) {
  place(0, Flag, BoxLeft, BoxTop);             // knocked down by the cart, but after the ball
  place(1, Ball, BoxLeft + 256, BoxTop + 256); // under the cart and in that flag's hole
  checkCollisions();
  EXPECT_EQ(entities[1].kind, Ball) << "the flag in slot 0 fell before the ball was examined";
  EXPECT_EQ(entities[1].velocity, 384);
  EXPECT_EQ(entities[0].kind, FlagTired);
  EXPECT_EQ(game.score, 10);

  SetUp();
  place(0, Ball, BoxLeft + 256, BoxTop + 256);
  place(1, Flag, BoxLeft, BoxTop); // a later slot still serves as a hole first
  checkCollisions();
  EXPECT_EQ(entities[0].kind, Free);
  EXPECT_EQ(entities[1].kind, FlagTired);
  EXPECT_EQ(game.score, 210);
}

TEST_F(Collisions, OneBallScoresOnceAndOnlyStandingFlagsAreHoles) {
  constexpr int32_t Fx = 4000, Fy = 5000;
  place(3, FlagTired, Fx, Fy);
  Entity& ball = place(4, Ball, Fx + 256, Fy + 256);
  checkCollisions();
  EXPECT_EQ(ball.kind, Ball);
  EXPECT_EQ(game.score, 0);

  // Two standing flags whose holes both hold the ball.
  place(8, Flag, Fx, Fy);
  place(9, Flag, Fx + 100, Fy + 100);
  int chimes = soundPlaysStarted(SoundHoleInOne);
  checkCollisions();
  EXPECT_EQ(ball.kind, Free);
  EXPECT_EQ(game.score, 200);
  EXPECT_EQ(soundPlaysStarted(SoundHoleInOne) - chimes, 1);
  EXPECT_EQ(entities[8].kind, Flag);
  EXPECT_EQ(entities[9].kind, Flag);
}

TEST_F(Collisions, ScoreSaturatesAtTheLargest32BitValue) {
  game.score = Int32Max - 50;
  place(0, Golfer, BoxLeft, BoxTop);
  checkCollisions();
  EXPECT_EQ(game.score, Int32Max);
  place(1, Flag, BoxLeft, BoxTop);
  place(2, Flag, 4000, 5000);
  place(3, Ball, 4256, 5256);
  checkCollisions();
  EXPECT_EQ(game.score, Int32Max);
  EXPECT_EQ(entities[3].kind, Free);
}

TEST_F(Collisions, DeepWaterUnderAnyOneProbeDrowns) {
  // Cart A puts its four probes in four cells: 1 (3,3), 2 (3,4), 3 (4,3), 4 (4,4).
  // Cart B lies over the same four cells, but all its probes fall in (4,4).
  // Cart C puts probe 4 exactly on the corner of cell (4,5), the others outside it.
  struct Case {
    int32_t x, y, scroll;
    int column, row;
    int32_t type;
    bool drowns;
  } cases[] = {
      {15580, 11612, 0, 3, 3, WaterDeep, true},
      {15580, 11612, 0, 3, 4, WaterDeep, true},
      {15580, 11612, 0, 4, 3, WaterDeep, true},
      {15580, 11612, 0, 4, 4, WaterDeep, true},  // probe 4 alone
      {15580, 11612, 0, 4, 4, Water, false},     // shallow water is crossed
      {15784, 11888, 0, 3, 3, WaterDeep, false}, // under the picture, outside the probes
      {15784, 11888, 0, 3, 4, WaterDeep, false},
      {15784, 11888, 0, 4, 3, WaterDeep, false},
      {15784, 11888, 0, 4, 4, WaterDeep, true},
      // Probe 1 is 100 subpixels left of column 4; the scroll moves it across.
      {15580, 11612, 99, 3, 3, WaterDeep, true},
      {15580, 11612, 100, 3, 3, WaterDeep, false},
      {15580, 11612, 100, 4, 3, WaterDeep, true},
      {13056, 12864, 0, 4, 5, WaterDeep, true},
  };
  for (const Case& c : cases) {
    SetUp();
    game.cart.x = c.x;
    game.cart.y = c.y;
    game.scrollUnits = c.scroll;
    setCell(c.column, c.row, c.type);
    int splashes = soundPlaysStarted(SoundKersploosh);
    int presents = scripted::presents();
    checkCollisions();
    const char* where = c.x == 15580 ? "A" : (c.x == 15784 ? "B" : "C");
    EXPECT_EQ(game.endReason, c.drowns ? Drowned : Running)
        << where << " scroll " << c.scroll << " cell " << c.column << "," << c.row;
    EXPECT_EQ(scripted::presents() - presents, c.drowns ? 1 : 0);
    EXPECT_EQ(soundPlaysStarted(SoundKersploosh) - splashes, c.drowns ? 1 : 0);
  }
}

TEST_F(Collisions, OneSplashEvenWithEveryProbeInDeepWater) {
  terrain.fill(WaterDeep);
  double clock = scripted::now();
  int presents = scripted::presents();
  checkCollisions();
  EXPECT_EQ(game.endReason, Drowned);
  EXPECT_EQ(scripted::presents() - presents, 1);
  EXPECT_DOUBLE_EQ(scripted::now() - clock, 1.5);
}

TEST_F(Collisions, ExplosionThenSplashEndsDrowned) {
  game.cart.x = 15580;
  game.cart.y = 11612;
  setCell(3, 3, WaterDeep); // under probe 1
  place(0, Tank, 15580, 11612);
  place(1, Golfer, 15580 + 704, 11612 + 192); // after the tank: never looked at
  int explosions = soundPlaysStarted(SoundExplode);
  int splashes = soundPlaysStarted(SoundKersploosh);
  int presents = scripted::presents();
  double clock = scripted::now();
  checkCollisions();
  EXPECT_EQ(game.endReason, Drowned);
  EXPECT_EQ(entities[1].kind, Golfer);
  EXPECT_EQ(scripted::presents() - presents, 2);
  EXPECT_DOUBLE_EQ(scripted::now() - clock, 3.0);
  EXPECT_EQ(soundPlaysStarted(SoundExplode) - explosions, 1);
  EXPECT_EQ(soundPlaysStarted(SoundKersploosh) - splashes, 1);
  // The splash came last: what shows is blue.
  EXPECT_EQ(scripted::lastPresented()[0], 0x0000FFu);
}

TEST_F(Collisions, ProbesPastTheLastColumnFindNoDeepWater) {
  // After a long step: probes 3 and 4 lie in column 11, which the grid does not have.
  game.scrollUnits = 4928;
  game.cart.x = 36800;
  game.cart.y = 13824;
  terrain.fill(WaterDeep);
  for (int row = 0; row < GridRows; ++row)
    setCell(10, row, Grass);
  checkCollisions();
  EXPECT_EQ(game.endReason, Running);

  // Probes 1 and 2 are still in column 10.
  setCell(10, 4, WaterDeep); // (13824 + 576) / 3072 = 4.7
  checkCollisions();
  EXPECT_EQ(game.endReason, Drowned);
}

} // namespace
