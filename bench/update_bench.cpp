// The cost of one update step and one draw pass, with a full pool beside an empty one.
#include "actors/behaviours.h"
#include "actors/cart.h"
#include "actors/entity_pool.h"
#include "assets/sprites.h"
#include "course/scroll.h"
#include "course/terrain.h"
#include "platform/screen.h"
#include "rules/collisions.h"
#include "core/clock.h"
#include "core/game_state.h"

#include <benchmark/benchmark.h>

namespace {

// About one pass of the loop at 120 passes a second.
constexpr int32_t TypicalStepUnits = 98;

EntityPool fullPool;
EntityPool emptyPool;
TerrainGrid course;

void addPicture(int32_t& slot, int width, int height, uint32_t colour) {
  Image* image = createImage(width, height);
  for (int i = 0; i < width * height; ++i)
    image->pixels[i] = i % 5 ? colour : KeyColour;
  registry.sets.push_back(new SpriteSet{"picture", 1, {image}});
  slot = registry.count++;
}

// Pictures of the sizes the art uses, a course, the cart mid-screen, and the two pools: the
// full one holds 150 balls and 150 flags, none in a hole, so every ball walks every slot.
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  openScreen();
  resetGameState();
  seedRandomWith(1);
  generateCourse();
  course = terrain;
  for (int t = 0; t < 5; ++t)
    addPicture(terrainSprite[t], 64, 48, 0x203000 + t);
  const int sizes[EntityKindCount][2] = {{1, 1}, {16, 16}, {16, 16}, {16, 16}, {16, 16},
                                         {8, 8}, {16, 16}, {29, 29}, {64, 48}, {20, 6}};
  for (int k = 1; k < EntityKindCount; ++k)
    addPicture(kindSprite[k], sizes[k][0], sizes[k][1], 0x400000 + k);
  for (int s = 0; s < 5; ++s)
    addPicture(golferSprite[s], 16, 16, 0x500000 + s);
  for (int v = 0; v < 3; ++v)
    addPicture(clubSprite[v], 16, 16, 0x600000 + v);
  addPicture(cartUpSprite, 64, 48, 0x700001);
  addPicture(cartSprite, 64, 48, 0x700002);
  addPicture(cartDownSprite, 64, 48, 0x700003);
  game.cart.x = 300 * 64;
  game.cart.y = 400 * 64;
  game.level = 30;
  resetEntities();
  for (int i = 0; i < 150; ++i) {
    spawnEntity(Ball, 40 + (i % 15) * 38, 10 + (i / 15) * 36, 0);
    spawnEntity(Flag, 60 + (i % 15) * 38, 22 + (i / 15) * 36, 0);
  }
  spawnEntity(Tank, 560, 20, 0);
  fullPool = entities;
  resetEntities();
  emptyPool = entities;
}

void updateStepWith(benchmark::State& state, const EntityPool& pool, bool collisions = true) {
  prepare();
  for (auto _ : state) {
    entities = pool;
    terrain = course;
    game.endReason = Running;
    game.stepUnits = TypicalStepUnits;
    advanceScroll();
    updateEntities();
    steerCart();
    if (collisions) checkCollisions();
    benchmark::DoNotOptimize(entities);
  }
}

void drawPassWith(benchmark::State& state, const EntityPool& pool) {
  prepare();
  entities = pool;
  terrain = course;
  steerCart();
  for (auto _ : state) {
    drawTerrain();
    drawEntities();
    drawCart();
    benchmark::ClobberMemory();
  }
}

void UpdateStepEmptyPool(benchmark::State& state) {
  updateStepWith(state, emptyPool);
}
void UpdateStepFullPool(benchmark::State& state) {
  updateStepWith(state, fullPool);
}
// The same without the collision pass, to show how much of the step the hole walk takes.
void UpdateStepFullPoolNoCollisions(benchmark::State& state) {
  updateStepWith(state, fullPool, false);
}
void DrawPassEmptyPool(benchmark::State& state) {
  drawPassWith(state, emptyPool);
}
void DrawPassFullPool(benchmark::State& state) {
  drawPassWith(state, fullPool);
}

} // namespace

BENCHMARK(UpdateStepEmptyPool);
BENCHMARK(UpdateStepFullPool);
BENCHMARK(UpdateStepFullPoolNoCollisions);
BENCHMARK(DrawPassEmptyPool);
BENCHMARK(DrawPassFullPool);

BENCHMARK_MAIN();
