// One whole pass of the game (update with a full pool, draw with the game's own art, frame
// counter, present) against a page memcpy timed beside it, and the heap allocations it makes:
// every malloc in this program is counted while a pass runs.
#include "bench_figures.h"

#include "actors/entity_pool.h"
#include "assets/sprites.h"
#include "course/terrain.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "shell/run_loop.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// glibc's own allocator under the replaced entry points, so memory from either side mixes.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

bool countingAllocations = false;
long allocations = 0;

void counted() {
  if (countingAllocations) ++allocations;
}

} // namespace

extern "C" {
void* malloc(size_t size) {
  counted();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  counted();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  counted();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  counted();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  counted();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  counted();
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  __libc_free(p);
}
}

namespace {

// About one pass of the real loop: its 5 ms sleep and 3 ms of drawing and presenting.
constexpr double PassSeconds = 0.003;

EntityPool fullPool;
TerrainGrid course;
Cart cartAtRest;
bool artLoaded = false;
bool counterWorks = false;

// Both ways in, C's and C++'s, must reach the counter, or a zero would prove nothing.
bool counterSeesAllocations() {
  allocations = 0;
  countingAllocations = true;
  void* p = std::malloc(16);
  asm volatile("" : : "r"(p) : "memory");
  std::free(p);
  void* q = ::operator new(16);
  asm volatile("" : : "r"(q) : "memory");
  ::operator delete(q);
  countingAllocations = false;
  return allocations == 2;
}

// The game's art from game/ beside this file, a course without deep water (no splash screens
// in the middle of the figures), the cart low on the screen clear of everything, and 150 balls
// and 150 flags, none in a hole, so that every ball walks every slot, and one golfer.
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  counterWorks = counterSeesAllocations();
  openScreen();
  resetGameState();
  seedRandomWith(1);
  std::filesystem::path gameFolder =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "game";
  std::filesystem::path home = std::filesystem::current_path();
  if (chdir(gameFolder.c_str()) == 0) {
    artLoaded = loadArt();
    if (chdir(home.c_str()) != 0) std::perror("chdir");
  }
  generateCourse();
  for (int32_t& cell : terrain)
    if (cell == WaterDeep) cell = Water;
  course = terrain;
  game.cart.x = 300 * 64;
  game.cart.y = 400 * 64;
  cartAtRest = game.cart;
  game.level = 30;
  resetEntities();
  for (int i = 0; i < 150; ++i) {
    spawnEntity(Ball, 40 + (i % 15) * 38, 10 + (i / 15) * 36, 0);
    spawnEntity(Flag, 60 + (i % 15) * 38, 22 + (i / 15) * 36, 0);
  }
  spawnEntity(Golfer, 620, 4, Golfing);
  fullPool = entities;
  scripted::setPresentCost(PassSeconds);
}

long passes = 0;
int32_t stepUnitsSeen = 0;

void onePass() {
  entities = fullPool;
  terrain = course;
  game.scrollUnits = 0;
  game.cart = cartAtRest;
  game.endReason = Running;
  countingAllocations = true;
  runPass();
  countingAllocations = false;
  ++passes;
  stepUnitsSeen = game.stepUnits;
}

void wholePassVsPageCopy(benchmark::State& state) {
  prepare();
  if (!artLoaded || !counterWorks) {
    state.SkipWithError(!artLoaded ? "the game's art did not load from game/"
                                   : "the allocation counter is not in place");
    return;
  }
  allocations = 0;
  passes = 0;
  compareSideBySide(state, 4, onePass, copyPage);
  state.counters["allocs_per_pass"] = passes > 0 ? static_cast<double>(allocations) / passes : 0;
  state.counters["step_units"] = stepUnitsSeen;
  int occupied = 0;
  for (const Entity& e : entities)
    occupied += e.kind != Free;
  state.counters["objects"] = occupied;
}

} // namespace

BENCHMARK(wholePassVsPageCopy)
    ->Name("whole pass, 301 objects, the game's art, present / page memcpy, target 8")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
