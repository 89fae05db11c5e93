// Hours of play on the scripted backend, run after run, watching what a long session could
// leak or break: the pool, file handles, the heap, artwork, and the 32-bit ends of the numbers.
#include "actors/entity_pool.h"
#include "assets/sprites.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "scores/high_scores.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "support/bot.h"
#include "support/game_fixture.h"
#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int MinimumRuns = 50;
// More runs only if the first fifty fell short of the hours or of an ending.
constexpr int MaximumRuns = 100;
constexpr double MinimumSimulatedSeconds = 4 * 3600.0;
constexpr int EndReasonCount = 6;
const char* const EndingNames[EndReasonCount] = {"running", "escape", "deep water",
                                                 "mine",    "tank",   "shell"};

class Soak : public GameInTempFolder {
protected:
  void SetUp() override {
    GameInTempFolder::SetUp();
    copyGamePack();
  }
};

// Bytes in use on the heap. glibc counts the chunks its per-thread cache keeps for reuse as in
// use, and that cache fills unevenly over a session; filling every one of its size classes
// first makes two readings comparable. Under ASan its own allocator keeps exact books.
int64_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  constexpr int SizeClasses = 64;
  constexpr int ChunksEach = 8; // one more than the cache keeps of a size
  static void* held[SizeClasses][ChunksEach];
  for (int c = 0; c < SizeClasses; ++c)
    for (void*& p : held[c]) {
      p = std::malloc(static_cast<size_t>(16 * (c + 1) + 8));
      asm volatile("" : : "r"(p) : "memory");
    }
  for (auto& chunks : held)
    for (void* p : chunks)
      std::free(p);
  return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

int occupiedSlots() {
  int count = 0;
  for (const Entity& e : entities)
    count += e.kind != Free;
  return count;
}

bool artReleased() {
  bool gui = !levelLabelSet && !scoreLabelSet && !digitSet && !kaboomSet && !kersplooshSet;
  for (SpriteSet* set : bannerSet)
    gui = gui && !set;
  return registry.sets.empty() && registry.count == 0 && gui;
}

uint32_t nextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// 0 to n - 1.
uint32_t below(uint32_t& state, uint32_t n) {
  return static_cast<uint32_t>((static_cast<uint64_t>(nextRandom(state)) * n) >> 32);
}

// A careful driver for the long runs. It tries plans of two moves (one way of holding the
// arrows for a few steps, then another) and takes the first move of the plan whose steps keep
// the water probes off deep water and the cart's box clear of mines, tanks and shells; near
// misses count a little, and so does straying from a resting place with room on every side.
constexpr int64_t Margin = 640;
constexpr int Horizon = 8;
constexpr int64_t HomeX = 220 * 64;
constexpr int Hit = 100;

bool crowding = false;

struct Danger {
  int64_t x, y, w, h, speed; // speed: the course's a step, times
};

struct Outlook {
  bool deep[GridColumns][GridRows];
  Danger dangers[PoolSize];
  int count;
  int64_t units;
};

Outlook lookAround(int64_t units) {
  Outlook o{};
  o.units = units;
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r)
      o.deep[c][r] = cellAt(c, r) == WaterDeep;
  for (const Entity& e : entities) {
    if (e.kind == Mine) o.dangers[o.count++] = {e.x, e.y, 1856, 1856, 1};
    if (e.kind == Tank) o.dangers[o.count++] = {e.x, e.y, 4096, 3072, 1};
    if (e.kind == Shell) o.dangers[o.count++] = {e.x, e.y, 1280, 384, 2};
  }
  return o;
}

bool deepWaterAt(const Outlook& o, int64_t scroll, int64_t px, int64_t py) {
  int64_t column = (scroll + px) / TileUnitsWide;
  int64_t row = py / TileUnitsHigh;
  // A column the course has not brought yet is taken as dry.
  if (column < 0 || column >= GridColumns || row < 0 || row >= GridRows) return false;
  return o.deep[column][row];
}

bool boxesMeet(int64_t left, int64_t top, const Danger& d, int64_t x, int64_t margin) {
  return left < x + d.w + margin && x < left + 2624 + margin && top < d.y + d.h + margin &&
         d.y < top + 2688 + margin;
}

int dangerAt(const Outlook& o, int64_t cx, int64_t cy, int64_t step) {
  int64_t moved = step * o.units;
  int64_t scroll = game.scrollUnits + moved;
  int danger = 0;
  for (int64_t px : {704, 3328})
    for (int64_t py : {576, 2496}) {
      int64_t out = px == 704 ? -Margin : Margin;
      int64_t down = py == 576 ? -Margin : Margin;
      if (deepWaterAt(o, scroll, cx + px, cy + py))
        danger += Hit;
      else if (deepWaterAt(o, scroll, cx + px + out, cy + py) ||
               deepWaterAt(o, scroll, cx + px, cy + py + down))
        danger += 1;
    }
  int64_t left = cx + 704, top = cy + 192;
  for (int i = 0; i < o.count; ++i) {
    const Danger& d = o.dangers[i];
    int64_t x = d.x - moved * d.speed;
    if (boxesMeet(left, top, d, x, 0))
      danger += Hit;
    else if (boxesMeet(left, top, d, x, Margin))
      danger += 1;
    // A tank ahead fires along its row. In the crowd run a tank a little above or below is
    // sought instead: its shells stream past and fill the pool.
    int64_t apart = std::llabs(d.y - cy);
    if (d.w == 4096 && x > cx) {
      if (crowding && apart >= 26 * 64 && apart < 62 * 64)
        danger -= 2;
      else if (apart < 4096 + Margin)
        danger += 1;
    }
  }
  // Pinned to the left edge, the cart can no longer back away from what comes.
  if (cx < 48 * 64) danger += 1;
  return danger;
}

void moveBy(int move, int64_t units, int64_t& cx, int64_t& cy) {
  int vertical = move % 3 - 1;
  int horizontal = move / 3 - 1;
  cy = std::clamp<int64_t>(cy + vertical * units * 3 / 2, 0, CartMaxY);
  int64_t dx = horizontal < 0 ? -2 * units : (horizontal > 0 ? units * 4 / 5 : 0);
  cx = std::clamp<int64_t>(cx + dx, 0, CartMaxX);
}

void steerClear(int64_t units) {
  static Outlook o;
  o = lookAround(units);
  constexpr int FirstLengths[] = {3};
  int64_t bestCost = std::numeric_limits<int64_t>::max();
  int best = 4;
  for (int first = 0; first < 9; ++first)
    for (int length : FirstLengths)
      for (int second = 0; second < 9; ++second) {
        if (second == first && length != FirstLengths[0]) continue;
        int64_t cx = game.cart.x, cy = game.cart.y, cost = 0;
        for (int step = 1; step <= Horizon; ++step) {
          moveBy(step <= length ? first : second, units, cx, cy);
          cost += dangerAt(o, cx, cy, step) * (Horizon + 1 - step) * 100;
        }
        cost += std::llabs(cx - HomeX) / 64 + std::llabs(cy - CartStartY) / 320;
        if (cost < bestCost) {
          bestCost = cost;
          best = first;
        }
      }
  scripted::setKey(ScanUp, best % 3 == 0);
  scripted::setKey(ScanDown, best % 3 == 2);
  scripted::setKey(ScanLeft, best / 3 == 0);
  scripted::setKey(ScanRight, best / 3 == 2);
}

// What one run is out to do: a favourite goal the bot comes back to, the levels it skips at
// the start, how often it presses Page Up later, and when it gives up and presses Escape.
struct RunPlan {
  BotGoal favourite; // BotIdle: the careful driver above throughout
  int levelSkips;
  uint32_t skipOneIn; // passes; 0 for never
  double seconds;
  double presentCost;
};

// The crowd runs, numbered down from here: from level 60 on tanks reload at once, and with
// passes as quick as a fast machine gives them the shells of a tank beside the cart's row
// fill the pool. Some die on the way up, so there are a few tries.
constexpr int CrowdRun = -1;
constexpr int CrowdTries = 30;

RunPlan planRun(int run, uint32_t& random) {
  if (run <= CrowdRun) return {BotIdle, 60, 0, 120.0, 0.005};
  RunPlan plan{};
  // Every other run a long careful drive, the course's levels coming by themselves.
  switch (run % 2 ? run / 2 % 5 : 5) {
  case 0:
    plan = {BotDeepWater, static_cast<int>(below(random, 40)), 4000, 300.0, 0};
    break;
  case 1:
    plan = {BotMine, 9 + static_cast<int>(below(random, 20)), 2000, 300.0, 0};
    break;
  case 2:
    plan = {BotTank, 24 + static_cast<int>(below(random, 10)), 0, 300.0, 0};
    break;
  case 3:
    plan = {BotShell, 24 + static_cast<int>(below(random, 30)), 1000, 300.0, 0};
    break;
  case 4: // far beyond level 100, where tanks and mines crowd the course
    plan = {BotWander, 100 + static_cast<int>(below(random, 60)), 300, 5.0 + below(random, 60), 0};
    break;
  default:
    plan = {BotIdle, 0, 0, 360.0 + below(random, 720), 0};
    break;
  }
  plan.presentCost = 0.07 + below(random, 31) / 1000.0;
  return plan;
}

// A fresh script for the next run, the clock going on: the key timeline keeps every event it
// was given, so a session of thousands of presses would otherwise grow it without end.
void renewScript(double presentCost) {
  double clock = scripted::now();
  scripted::reset();
  scripted::advance(clock);
  scripted::setPresentCost(presentCost);
}

struct SoakFigures {
  int runs = 0;
  double simulatedSeconds = 0;
  int32_t highestLevel = 0;
  int32_t highestScore = 0;
  int endings[EndReasonCount] = {};
  int mostOccupied = 0;
  int longestFullStretch = 0; // passes in a row with every slot taken
  int64_t passes = 0;
  int poolNotEmptyAfterRun = 0;
  int artNotReleased = 0;
  int filesLeftOpen = 0;
  int answersWrong = 0;
};

// One run as the program entry plays it, the bot steering between passes.
void playOneRun(int run, SoakFigures& figures) {
  uint32_t random = 0x9E3779B9u ^ static_cast<uint32_t>(run) * 2654435761u;
  nextRandom(random);
  RunPlan plan = planRun(run, random);
  renewScript(plan.presentCost);
  ASSERT_TRUE(beginRun());
  seedRandomWith(nextRandom(random));
  generateCourse();
  double start = scripted::now();
  double deadline = start + plan.seconds;
  crowding = run <= CrowdRun;
  BotMemory memory{nextRandom(random) | 1u, 0, 0};
  BotGoal goal = plan.favourite;
  int goalPassesLeft = 0;
  int skipsLeft = plan.levelSkips;
  int fullStretch = 0;
  for (;;) {
    if (goalPassesLeft-- <= 0) {
      uint32_t pick = below(random, 10);
      goal = pick < 8 ? plan.favourite : (pick < 9 ? BotWander : BotSurvive);
      goalPassesLeft = 20 + static_cast<int>(below(random, 200));
    }
    if (skipsLeft > 0) {
      botSkipLevel();
      --skipsLeft;
    } else if (plan.skipOneIn > 0 && below(random, plan.skipOneIn) == 0) {
      botSkipLevel();
    }
    if (scripted::now() > deadline) scripted::setKey(ScanEscape, true);
    // The careful driver also gets the cart through the climb of the first level skips.
    if (plan.favourite == BotIdle || skipsLeft > 0)
      steerClear(static_cast<int64_t>((plan.presentCost + 0.005) * UnitsPerSecond));
    else
      botSteer(goal, memory);
    bool going = runPass();
    ++figures.passes;
    int occupied = occupiedSlots();
    if (occupied > figures.mostOccupied) figures.mostOccupied = occupied;
    fullStretch = occupied == PoolSize ? fullStretch + 1 : 0;
    if (fullStretch > figures.longestFullStretch) figures.longestFullStretch = fullStretch;
    if (!going) break;
  }
  figures.simulatedSeconds += scripted::now() - start;
  int32_t reason = game.endReason;
  if (reason > 0 && reason < EndReasonCount) ++figures.endings[reason];
  if (game.level > figures.highestLevel) figures.highestLevel = game.level;
  if (game.score > figures.highestScore) figures.highestScore = game.score;
  endRun();
  if (findFreeSlot() != 0 || occupiedSlots() != 0) ++figures.poolNotEmptyAfterRun;
  if (!artReleased()) ++figures.artNotReleased;
  scripted::setKey(ScanEscape, false);
  scripted::typeLine("Soak " + std::to_string(run));
  scripted::typeKeys("y");
  if (!showHighScores()) ++figures.answersWrong;
  ++figures.runs;
}

bool soakDone(const SoakFigures& f) {
  if (f.runs < MinimumRuns) return false;
  if (f.simulatedSeconds < MinimumSimulatedSeconds) return false;
  for (int reason = QuitKey; reason < EndReasonCount; ++reason)
    if (f.endings[reason] == 0) return false;
  return true;
}

TEST_F(Soak, FiftyRunsOfHoursLeaveNothingBehind) {
  auto wallStart = std::chrono::steady_clock::now();
  int filesAtStart = openFileCount();
  SoakFigures f;
  // The first run warms up what is made once per process (SDL, the mixer, stdio buffers).
  playOneRun(0, f);
  if (HasFatalFailure()) return;
  renewScript(0);
  int64_t heapAfterWarmUp = heapInUse();
  for (int run = 1; run < MaximumRuns && !soakDone(f); ++run) {
    playOneRun(run, f);
    if (HasFatalFailure()) return;
    if (openFileCount() != filesAtStart) ++f.filesLeftOpen;
  }
  renewScript(0);
  int64_t heapAtEnd = heapInUse();
  shutdownScreen();
  double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::printf("soak: %d runs, %lld passes, %.2f simulated hours in %.1f s of wall time\n", f.runs,
              static_cast<long long>(f.passes), f.simulatedSeconds / 3600.0, wallSeconds);
  std::printf("soak: highest level %d, highest score %d\n", f.highestLevel, f.highestScore);
  std::printf("soak: endings:");
  for (int reason = QuitKey; reason < EndReasonCount; ++reason)
    std::printf(" %s %d%s", EndingNames[reason], f.endings[reason],
                reason + 1 < EndReasonCount ? "," : "\n");
  std::printf("soak: pool at most %d of %d slots, full for at most %d passes in a row\n",
              f.mostOccupied, PoolSize, f.longestFullStretch);
  std::printf("soak: heap in use %lld bytes after the warm-up run, %lld after the last (%+lld)\n",
              static_cast<long long>(heapAfterWarmUp), static_cast<long long>(heapAtEnd),
              static_cast<long long>(heapAtEnd - heapAfterWarmUp));
  RecordProperty("runs", f.runs);
  RecordProperty("simulated_seconds", static_cast<int>(f.simulatedSeconds));
  RecordProperty("highest_level", f.highestLevel);
  RecordProperty("heap_growth_bytes", static_cast<int>(heapAtEnd - heapAfterWarmUp));
  for (int reason = QuitKey; reason < EndReasonCount; ++reason)
    RecordProperty(std::string("ended_by_") + EndingNames[reason], f.endings[reason]);

  EXPECT_GE(f.runs, MinimumRuns);
  EXPECT_GE(f.simulatedSeconds, MinimumSimulatedSeconds);
  EXPECT_GT(f.highestLevel, 100);
  for (int reason = QuitKey; reason < EndReasonCount; ++reason)
    EXPECT_GE(f.endings[reason], 1) << "no run ended by " << EndingNames[reason];
  EXPECT_EQ(f.poolNotEmptyAfterRun, 0);
  EXPECT_EQ(f.artNotReleased, 0);
  EXPECT_EQ(f.filesLeftOpen, 0);
  EXPECT_EQ(openFileCount(), filesAtStart);
  EXPECT_EQ(f.answersWrong, 0);
  EXPECT_LE(heapAtEnd - heapAfterWarmUp, 4096);
}

// Where tanks crowd the course the pool fills in play: the game goes on with no slot to spare,
// the pool does not stay full, and it is empty after the run.
TEST_F(Soak, TheCrowdedLevelsFillThePoolAndItEmptiesAgain) {
  SoakFigures f;
  for (int run = CrowdRun; run > CrowdRun - CrowdTries && f.mostOccupied < PoolSize; --run) {
    playOneRun(run, f);
    if (HasFatalFailure()) return;
  }
  shutdownScreen();
  std::printf("crowd: %d runs, pool full for at most %d passes in a row\n", f.runs,
              f.longestFullStretch);
  EXPECT_EQ(f.mostOccupied, PoolSize) << "in " << f.runs << " runs";
  // A pool that stays full means objects that never leave: a few seconds of crowding at most.
  EXPECT_LT(f.longestFullStretch, 60);
  EXPECT_EQ(f.poolNotEmptyAfterRun, 0);
  EXPECT_EQ(f.artNotReleased, 0);
  EXPECT_EQ(f.answersWrong, 0);
}

// The longest step the clock can give (after a suspend, say), over a pool filled with every
// kind at the ends of the 32-bit range and at the field's edges, the cart in each corner.
TEST_F(Soak, TheLongestStepOverAFullPoolAtTheEnds) {
  ASSERT_TRUE(beginRun());
  constexpr int32_t Xs[] = {INT32_MIN, INT32_MIN + 1, -4097, -1, 0, 40959, 81921, INT32_MAX};
  constexpr int32_t Ys[] = {INT32_MIN, -1025, 0, 15000, 30720, 31745, INT32_MAX};
  constexpr int32_t Scrolls[] = {0, 4095, 4096 * 300, INT32_MAX};
  int round = 0;
  for (int32_t scroll : Scrolls)
    for (int corner = 0; corner < 4; ++corner, ++round) {
      for (int i = 0; i < PoolSize; ++i) {
        Entity& e = entities[i];
        e.kind = 1 + (i + round) % (EntityKindCount - 1);
        e.x = Xs[(i / 9 + round) % 8];
        e.y = Ys[(i / 72 + i + round) % 7];
        e.substate = e.kind == Golfer ? i % 5 : (e.kind == Club ? i % 3 : 0);
        e.velocity = e.kind == Ball && i % 2 ? 384 : 0;
        e.lastShot = i % 2 ? 0.0f : 1e30f;
      }
      game.cart.x = corner & 1 ? CartMaxX : 0;
      game.cart.y = corner & 2 ? CartMaxY : 0;
      game.scrollUnits = scroll;
      game.endReason = Running;
      game.lastUpdateTime = static_cast<float>(scripted::now());
      scripted::advance(1000.0);
      runPass();
      // 1000 s, whole but for the float the last update's time is kept in.
      EXPECT_NEAR(game.stepUnits, 12288000, 64);
      // One ordinary step later everything that lay on or left of the field has gone (objects
      // dropped or fired in the long step stand where their maker was), and nothing from the
      // left end has wrapped round to the right.
      game.endReason = Running;
      scripted::advance(0.01);
      runPass();
      EXPECT_LT(game.stepUnits, 1000);
      for (const Entity& e : entities) {
        if (e.kind == Free) continue;
        EXPECT_GE(e.x, -4096) << "kind " << e.kind << " round " << round;
        if (e.x > 81920) {
          EXPECT_GT(e.x, int64_t{INT32_MAX} - 4 * 12288000) << "kind " << e.kind;
        }
      }
    }
  endRun();
}

// Level bonuses at the top of the score: it stops at 2147483647 and is drawn and saved so.
TEST_F(Soak, ScoreStopsAtTheLargest32BitValue) {
  struct Case {
    int32_t score;
    int32_t level;
  } cases[] = {{INT32_MAX - 1500, 5}, {INT32_MAX, 1}, {2147400000, 100}, {1, INT32_MAX - 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(beginRun());
    game.score = c.score;
    game.level = c.level;
    for (int skip = 0; skip < 2; ++skip) {
      botSkipLevel();
      runPass();
    }
    runPass(); // the HUD drawn once more with the score as it stands
    EXPECT_EQ(game.score, INT32_MAX) << c.score << " at level " << c.level;
    EXPECT_EQ(game.level, c.level > INT32_MAX - 2 ? INT32_MAX : c.level + 2);
    scripted::setKey(ScanEscape, true);
    runPass();
    endRun();
    scripted::setKey(ScanEscape, false);
    scripted::typeLine("Top");
    scripted::typeKeys("y");
    ASSERT_TRUE(showHighScores());
    EXPECT_EQ(scripted::consoleScreen().rfind("Top            2147483647\n", 0), 0u)
        << scripted::consoleScreen();
    HighScoreTable table;
    ASSERT_TRUE(loadTable("hiscore.txt", table));
    EXPECT_EQ(table.rows[0].entryScore, INT32_MAX);
    std::remove("hiscore.txt");
  }
  shutdownScreen();
}

} // namespace
