// Entity behaviours: drifting, the golfer's flight, rolling balls, firing tanks, removal.
#include "actors/behaviours.h"
#include "actors/cart.h"
#include "actors/entity_pool.h"
#include "course/scroll.h"
#include "course/terrain.h"
#include "platform/scripted/scripted.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// The zeroes are the entity's velocity and its last shot time, which these golfer tests leave
// alone. The last field is the substate that decides how the golfer moves.
Entity golfer(int32_t x, int32_t y, int32_t state) {
  return Entity{Golfer, x, y, 0, 0.0f, state};
}

int countOf(int32_t kind) {
  int n = 0;
  for (const Entity& e : entities)
    n += e.kind == kind;
  return n;
}

// The cart stands at (10000, 10000) unless a test moves it, and the distances and rows in the
// cases below are measured from there.
class BehavioursTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    game.cart.x = 10000;
    game.cart.y = 10000;
  }
  // Drops a scripted draw so that it can't reach a later test.
  void TearDown() override { scriptRandomDraws(nullptr, 0); }
  // Runs one pass over the pool with the given step length. It neither scrolls nor steers, so the
  // cart stays put while the entities move around it.
  static void step(int32_t units) {
    game.stepUnits = units;
    updateEntities();
  }
};

// Exact lengths guard the floor: 11520 and 15360 give exactly 19200, while 40960 and 28672 give
// 49998.05 and so 49998. The last two rows exceed 32 bits, so both the differences and the result
// need 64-bit arithmetic.
TEST_F(BehavioursTest, CartDistanceIsTheFloorOfTheTrueRoot) {
  struct Case {
    int32_t cartX, cartY, x, y;
    int64_t distance;
  };
  const Case cases[] = {
      {0, 0, 40960, 28672, 49998},
      {0, 0, 11520, 15360, 19200},
      {100, 100, 100, 100, 0},
      // (k - 1)^2 + dy^2 = k^2 - 1 with k = 2147352579: a double root alone gives k.
      {0, 0, 2147352578, 65534, 2147352578},
      {0, 0, Int32Max, Int32Max, 3037000498},
      {Int32Max, Int32Max, Int32Min, Int32Min, 6074000998},
  };
  for (Case k : cases) {
    game.cart.x = k.cartX;
    game.cart.y = k.cartY;
    EXPECT_EQ(cartDistance(Entity{Golfer, k.x, k.y, 0, 0.0f, 0}), k.distance) << k.x << "," << k.y;
  }
}

// Both limits are strict: a golfer stops below 19200 and flees below 9600. The distance is taken
// before the drift. At dx 19200 the step of 100 brings the golfer to 19100, yet it goes on
// golfing; at -9599 it drifts away to -9699 and still flees.
TEST_F(BehavioursTest, GolfersStopAndFleeAtTheirDistances) {
  struct Case {
    int32_t state;
    int32_t dx; // from the cart, along x
    int32_t stateAfter;
  };
  const Case cases[] = {
      {Golfing, 19200, Golfing}, {Golfing, 19199, Stop},    {Stop, 9600, Stop},
      {Stop, 9599, RunForward},  {Stop, -9599, RunForward},
  };
  for (Case k : cases) {
    SCOPED_TRACE(k.dx);
    resetEntities();
    entities[0] = golfer(game.cart.x + k.dx, game.cart.y, k.state);
    step(100);
    EXPECT_EQ(entities[0].substate, k.stateAfter);
    // In the step that makes it flee, the golfer still drifts by the whole step; its own running
    // speed starts with the next one.
    EXPECT_EQ(entities[0].x, game.cart.x + k.dx - 100) << "moves with the course that step";
    // A club falls on the change from Stop to RunForward, not on the earlier change from Golfing
    // to Stop.
    EXPECT_EQ(countOf(Club), k.stateAfter == RunForward ? 1 : 0);
  }
}

// The band spans the cart's y to y + 3072, both ends included. A golfer inside it runs forward,
// one above it (smaller y) runs up and one below it runs down.
TEST_F(BehavioursTest, AFleeingGolferPicksItsWayByTheCartsBand) {
  struct Case {
    int32_t dy; // golfer's y minus the cart's y
    int32_t state;
  };
  const Case cases[] = {
      {0, RunForward}, {-1, RunUp}, {3072, RunForward}, {3073, RunDown}, {-3000, RunUp},
  };
  for (Case k : cases) {
    SCOPED_TRACE(k.dy);
    resetEntities();
    entities[0] = golfer(game.cart.x, game.cart.y + k.dy, Stop);
    step(100);
    EXPECT_EQ(entities[0].substate, k.state);
    // Choosing a direction does not yet move the golfer up or down.
    EXPECT_EQ(entities[0].y, game.cart.y + k.dy);
  }
}

TEST_F(BehavioursTest, TheClubIsDroppedWhereTheGolferStood) {
  struct Case {
    int golferSlot;
    int clubSlot;
    int32_t clubX; // a club in a later slot already drifts in this pass
  };
  const Case cases[] = {{0, 1, -62}, {5, 2, 0}};
  for (Case k : cases) {
    SCOPED_TRACE(k.golferSlot);
    resetEntities();
    game.cart.x = 0;
    game.cart.y = 0;
    // Mines fill the slots before the golfer, so that the one freed next is the first place a club
    // can go.
    for (int i = 0; i < k.golferSlot; ++i)
      entities[i] = Entity{Mine, 20000, 20000, 0, 0.0f, 0};
    if (k.golferSlot > 2) entities[2].kind = Free;
    // 0.5 rounds to 0, 1.5 to 2.
    entities[k.golferSlot] = golfer(32, 96, Stop);
    const int variant[] = {32767}; // the largest draw: variant 2
    scriptRandomDraws(variant, 1);
    step(62);
    const Entity& club = entities[k.clubSlot];
    EXPECT_EQ(club.kind, Club);
    EXPECT_EQ(club.x, k.clubX);
    EXPECT_EQ(club.y, 2 * 64);
    // A club keeps its picture variant, taken from the random draw, in its substate.
    EXPECT_EQ(club.substate, 2);
  }
}

// The change of state must not depend on getting a slot for the club. With mines in the other
// slots there is none, so the club is lost and the golfer runs anyway.
TEST_F(BehavioursTest, AGolferFleesEvenWhenThePoolHasNoRoomForItsClub) {
  for (Entity& e : entities)
    e = Entity{Mine, 20000, 20000, 0, 0.0f, 0};
  entities[0] = golfer(game.cart.x, game.cart.y, Stop);
  step(100);
  EXPECT_EQ(entities[0].substate, RunForward);
  EXPECT_EQ(countOf(Club), 0);
}

// The turn is judged on the position after the move. A golfer running up from top + 54 reaches top
// + 1, inside the band, and turns forward at once; from top + 53 it reaches top itself and keeps
// running up. On an edge the golfer keeps the state it has, so it doesn't flicker between two.
TEST_F(BehavioursTest, RunningGolfersMoveAndTurnByTheBand) {
  // With s = 100 a diagonal run moves 53.03 on each axis, rounded to 53.
  const int32_t top = 10000;
  const int32_t bottom = top + 3072;
  struct Case {
    int32_t state;
    int32_t x, y;
    int32_t s;
    int32_t xAfter, yAfter;
    int32_t stateAfter;
  };
  // Running forward moves a quarter of the step to the left, and the new position is rounded
  // rather than the move: 1000 - 15.5 = 984.5 gives 984, but 1001 - 15.5 = 985.5 gives 986.
  const Case cases[] = {
      {RunUp, 5000, top + 53, 100, 4947, top, RunUp},
      {RunUp, 5000, top + 54, 100, 4947, top + 1, RunForward},
      {RunUp, 5000, bottom + 54, 100, 4947, bottom + 1, RunDown},
      {RunDown, 5000, bottom - 53, 100, 4947, bottom, RunDown},
      {RunDown, 5000, bottom - 54, 100, 4947, bottom - 1, RunForward},
      {RunDown, 5000, top - 54, 100, 4947, top - 1, RunUp},
      {RunForward, 1000, top, 62, 984, top, RunForward},
      {RunForward, 1001, top, 62, 986, top, RunForward},
      {RunForward, 1000, top - 1, 62, 984, top - 1, RunUp},
      {RunForward, 1000, bottom + 1, 62, 984, bottom + 1, RunDown},
      {RunForward, 1000, bottom, 62, 984, bottom, RunForward},
  };
  for (Case k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " at " << k.x << "," << k.y);
    resetEntities();
    entities[0] = golfer(k.x, k.y, k.state);
    step(k.s);
    EXPECT_EQ(entities[0].x, k.xAfter);
    EXPECT_EQ(entities[0].y, k.yAfter);
    EXPECT_EQ(entities[0].substate, k.stateAfter);
  }
}

// A ball moves by velocity * s / 192 less the course's drift s, then loses s / 192 of velocity,
// rounded to a whole number. At s = 97 the first move is 194 - 97 = 97 and 384 - 0.505 rounds to
// 383; the next is 193.49 - 97, rounded to 96. At s = 61 the loss of 0.32 rounds away, so the ball
// never slows at that step length.
TEST_F(BehavioursTest, AStruckBallRollsAndSlows) {
  struct Case {
    int32_t s;
    std::vector<int32_t> moves; // x change of each step
    int32_t velocityAfter;
  };
  const Case cases[] = {
      {192, {192, 191, 190, 189, 188}, 379},
      {61, {61, 61, 61, 61, 61, 61, 61, 61}, 384},
      {96, {96, 96, 96}, 384}, // 383.5 rounds to even
      {97, {97, 96, 96}, 381},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s);
    resetEntities();
    entities[0] = Entity{Ball, 1000, 1000, 384, 0.0f, 0};
    for (int32_t move : k.moves) {
      int32_t before = entities[0].x;
      step(k.s);
      EXPECT_EQ(entities[0].x - before, move);
    }
    EXPECT_EQ(entities[0].velocity, k.velocityAfter);
  }
}

TEST_F(BehavioursTest, ThingsLyingStillDriftWithTheCourse) {
  entities[0] = Entity{Ball, 5000, 100, 0, 0.0f, 0};
  entities[1] = Entity{Flag, 5000, 100, 0, 0.0f, 0};
  entities[2] = Entity{GolferBlood, 5000, 100, 0, 0.0f, 0};
  entities[3] = Entity{FlagTired, 5000, 100, 0, 0.0f, 0};
  entities[4] = Entity{Club, 5000, 100, 0, 0.0f, 1};
  entities[5] = Entity{Mine, 5000, 100, 0, 0.0f, 0};
  // The tank stands far below the cart's row so that it holds its fire; a shell would take another
  // slot.
  entities[6] = Entity{Tank, 5000, 20000, 0, 0.0f, 0};
  entities[7] = Entity{Shell, 5000, 100, 0, 0.0f, 0};
  step(300);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(entities[i].x, 4700) << "slot " << i;
  EXPECT_EQ(entities[7].x, 4400) << "shells fly at twice the course's speed";
  // A ball at rest must not be slowed below zero, or it would start to roll backwards.
  EXPECT_EQ(entities[0].velocity, 0);
}

// Removal is judged after the move, and the bound itself still counts as inside: a flag from -1023
// lands on -1024 and stays, one from -1024 lands on -1025 and goes. Shells move 2 in this step, so
// theirs start at -1278 to land on -1280. A ball of velocity 192 gains 1 and drifts back 1, which
// holds it on the right-hand bound.
TEST_F(BehavioursTest, EntitiesGoOnceTheyLeaveTheField) {
  // Each entity is placed one step before its bound; a step of 1 puts it on or past it.
  struct Case {
    Entity entity;
    bool removed;
  };
  const Case cases[] = {
      {{Flag, -1023, 0, 0, 0.0f, 0}, false},
      {{Flag, -1024, 0, 0, 0.0f, 0}, true},
      {{GolferBlood, -1024, 0, 0, 0.0f, 0}, true},
      {{Club, -1023, 0, 0, 0.0f, 0}, false},
      {{FlagTired, -2047, 0, 0, 0.0f, 0}, false},
      {{FlagTired, -2048, 0, 0, 0.0f, 0}, true},
      {{Mine, -1855, 0, 0, 0.0f, 0}, false},
      {{Mine, -1856, 0, 0, 0.0f, 0}, true},
      {{Tank, -4095, 0, 0, 0.0f, 0}, false},
      {{Tank, -4096, 0, 0, 0.0f, 0}, true},
      {{Shell, -1278, 0, 0, 0.0f, 0}, false},
      {{Shell, -1279, 0, 0, 0.0f, 0}, true},
      {{Ball, -511, 0, 0, 0.0f, 0}, false},
      {{Ball, -512, 0, 0, 0.0f, 0}, true},
      {{Ball, 81920, -512, 192, 0.0f, 0}, false},
      {{Ball, 81921, 0, 192, 0.0f, 0}, true},
      {{Ball, 0, -513, 0, 0.0f, 0}, true},
      {{Ball, 0, 31232, 0, 0.0f, 0}, false},
      {{Ball, 0, 31233, 0, 0.0f, 0}, true},
      {{Golfer, -1023, 0, 0, 0.0f, RunUp}, false},
      {{Golfer, -1024, 0, 0, 0.0f, RunUp}, true},
      {{Golfer, 30000, -1024, 0, 0.0f, Golfing}, false},
      {{Golfer, 30000, -1025, 0, 0.0f, Golfing}, true},
      {{Golfer, 30000, 31744, 0, 0.0f, Golfing}, false},
      {{Golfer, 30000, 31745, 0, 0.0f, Golfing}, true},
      {{Golfer, -1023, 20000, 0, 0.0f, Golfing}, false},
  };
  // With the cart at the origin, the golfing golfers are all more than 19200 away, so they keep
  // golfing and just drift.
  game.cart.x = 0;
  game.cart.y = 0;
  for (const Case& k : cases) {
    resetEntities();
    entities[0] = k.entity;
    step(1);
    EXPECT_EQ(entities[0].kind == Free, k.removed)
        << "kind " << k.entity.kind << " at " << k.entity.x << "," << k.entity.y;
  }
}

class TankTest : public BehavioursTest {
protected:
  void SetUp() override {
    BehavioursTest::SetUp();
    // A new tank's last shot is at time 0, so the clock must be well past the reload time for the
    // first shot to come at once.
    scripted::advance(100.0);
    game.level = 25;
  }
  // A tank in slot 0 level with the cart; returns whether it fired this step.
  static bool fires(int32_t units = 100) {
    // Compares shell counts, so a shell leaving the field in the same step would hide a shot. The
    // tanks asked about here stand at x 30000, far from the left bound.
    int before = countOf(Shell);
    step(units);
    return countOf(Shell) > before;
  }
};

// At level 25 the reload is 3.5 seconds, and the time since the last shot must be greater than
// that, not equal.
TEST_F(TankTest, ATankFiresAtOnceThenWaitsForItsReload) {
  entities[0] = Entity{Tank, 30000, game.cart.y + 4095, 0, 0.0f, 0};
  ASSERT_TRUE(fires());
  EXPECT_EQ(entities[0].lastShot, 100.0f);
  scripted::advance(3.5);
  EXPECT_FALSE(fires()) << "exactly the reload time is not enough";
  scripted::advance(0.001);
  EXPECT_TRUE(fires());
}

TEST_F(TankTest, TheShellLeavesFromTheTanksLeftEdgeTwentyOnePixelsDown) {
  // After its move the tank stands at 100.5 pixels, its top at 100.5: halves go to even.
  entities[0] = Entity{Tank, 6432 + 100, 6432, 0, 0.0f, 0};
  entities[5] = Entity{Tank, 6432 + 100, 6432, 0, 0.0f, 0};
  game.cart.y = 6432;
  game.level = 61;
  step(100);
  // The first shell lands in slot 1, visited later in the same pass; the second in slot 2,
  // before its tank, so it first flies in the next step.
  EXPECT_EQ(entities[1].kind, Shell);
  EXPECT_EQ(entities[1].x, 100 * 64 - 200);
  // The 21 pixels are added before rounding: 100.5 + 21 = 121.5 goes to 122, whereas rounding the
  // top first would give 121.
  EXPECT_EQ(entities[1].y, 122 * 64);
  EXPECT_EQ(entities[2].kind, Shell);
  EXPECT_EQ(entities[2].x, 100 * 64);
  EXPECT_EQ(entities[1].substate, 0);
}

// The reload is (60 - level) / 10 seconds: 2.5 at level 35 and 0 at level 60, where some time must
// still pass. At 61 it is negative, so the tank fires in each step. The cart's row reaches 4095
// either way.
TEST_F(TankTest, ReloadShrinksWithTheLevelAndAimNeedsTheCartsRow) {
  struct Case {
    int32_t level;
    int32_t dy;
    double wait; // seconds after the first shot
    bool firesAgain;
  };
  const Case cases[] = {
      {25, 0, 3.4, false},    {35, 0, 2.4, false},    {35, 0, 2.6, true},
      {60, 0, 0.0, false},    {60, 0, 0.001, true},   {61, 0, 0.0, true},
      {61, -4095, 0.0, true}, {61, 4096, 0.0, false}, {61, -4096, 0.0, false},
  };
  for (Case k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " dy " << k.dy);
    resetEntities();
    game.level = k.level;
    entities[0] = Entity{Tank, 30000, game.cart.y + k.dy, 0, 0.0f, 0};
    bool first = fires();
    EXPECT_EQ(first, k.dy > -4096 && k.dy < 4096);
    if (!first) continue;
    scripted::advance(k.wait);
    EXPECT_EQ(fires(), k.firesAgain);
  }
}

// The shot time is stored even when no slot is free, so the tank waits its full reload instead of
// trying again in the next step.
TEST_F(TankTest, AFullPoolLosesTheShellButTheTankReloads) {
  for (Entity& e : entities)
    e = Entity{Mine, 20000, 20000, 0, 0.0f, 0};
  entities[0] = Entity{Tank, 30000, game.cart.y, 0, 0.0f, 0};
  scripted::advance(1.0);
  EXPECT_FALSE(fires());
  EXPECT_EQ(entities[0].lastShot, 101.0f);
}

// Positions saturate at the ends of the 32-bit range. An x that wrapped would jump to the opposite
// end; one that stops there is past the entity's bound, and the same step frees it.
TEST_F(BehavioursTest, FarOffThingsStopAtTheEndsInsteadOfWrapping) {
  const Entity cases[] = {
      {Flag, Int32Min + 1, 0, 0, 0.0f, 0},
      {Shell, Int32Min + 5, 0, 0, 0.0f, 0},
      {Golfer, Int32Min + 5, 0, 0, 0.0f, RunForward},
      {Golfer, 0, Int32Max - 5, 0, 0.0f, RunDown},
      {Ball, Int32Max - 5, 0, Int32Max, 0.0f, 0},
      {Ball, Int32Min + 5, 0, Int32Min, 0.0f, 0},
  };
  for (const Entity& e : cases) {
    resetEntities();
    entities[0] = e;
    step(MaxStepUnits);
    EXPECT_EQ(entities[0].kind, Free) << "kind " << e.kind << " at " << e.x << "," << e.y;
  }
}

TEST_F(BehavioursTest, NoArithmeticOverflowsAtTheLongestStep) {
  // Every kind at the ends of the 32-bit range over a full pool, stepped at the cap; the
  // sanitizer build turns any overflow here into a failure.
  const int32_t extremes[] = {Int32Min, Int32Min + 1, -1, 0, 1, Int32Max - 1, Int32Max};
  for (int slot = 0; slot < PoolSize; ++slot) {
    int32_t kind = Golfer + slot % 9;
    // The two indices run like the digits of a base-7 number, so 49 slots in a row cover each pair
    // of extremes. Slot 10, for example, gets x 0 and y Int32Min + 1.
    int32_t a = extremes[slot % 7];
    int32_t b = extremes[(slot / 7) % 7];
    // Balls also take an extreme as their velocity, since their move multiplies it by the step.
    entities[slot] = Entity{kind, a, b, kind == Ball ? b : 0, 0.0f, (slot / 9) % 5};
  }
  generateCourse();
  game.level = Int32Max;
  game.score = Int32Max;
  game.scrollUnits = Int32Max;
  game.cart.x = Int32Max;
  game.cart.y = Int32Min;
  scripted::advance(1e6);
  for (int key : {0x48, 0x50, 0x4B, 0x4D})
    scripted::setKey(key, true);
  for (int i = 0; i < 5; ++i) {
    game.stepUnits = MaxStepUnits;
    advanceScroll();
    updateEntities();
    steerCart();
    drawTerrain();
    drawEntities();
    drawCart();
  }
  // Level and score must stay at the largest value instead of wrapping negative.
  EXPECT_EQ(game.level, Int32Max);
  EXPECT_EQ(game.score, Int32Max);
  EXPECT_EQ(game.cart.x, 0);
  EXPECT_EQ(game.cart.y, 0);
}

} // namespace
