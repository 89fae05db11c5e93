// The pause on the scripted backend: the game's clock stands still through it, and a run paused
// for a minute plays exactly as the same run unpaused.
#include "actors/entity_pool.h"
#include "course/terrain.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "support/bot.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Pause : public GameInTempFolder {
protected:
  void SetUp() override {
    GameInTempFolder::SetUp();
    copyGamePack();
  }
};

TEST_F(Pause, TheGamesClockStandsStillWhilePaused) {
  scripted::advance(2.0);
  scripted::pauseAt(2.004, 60.0);
  const double before = clockSeconds();
  sleepMs(5);
  EXPECT_FALSE(scripted::paused());
  EXPECT_DOUBLE_EQ(scripted::now(), 62.005);
  // Only the sleep's own time has passed for the game, and from here on its clock runs again.
  EXPECT_NEAR(clockSeconds() - before, 0.005, 1e-9);
  sleepMs(10);
  EXPECT_NEAR(clockSeconds() - before, 0.015, 1e-9);
}

struct RunOutcome {
  int32_t endReason, score, level, scrollUnits, animTick;
  int presents;
  std::vector<uint32_t> lastPage;
  std::vector<Entity> pool;
};

// A run with a level skip whose banner is up across the pause, steering, a tank level (tanks
// keep their own shot times), and Escape; every key after `pauseTime` comes `pauseSeconds` later.
RunOutcome playScriptedRun(double pauseTime, double pauseSeconds) {
  resetWholeGame();
  scripted::setPresentCost(0.004);
  auto at = [&](double t) { return t < pauseTime ? t : t + pauseSeconds; };
  if (pauseSeconds > 0) scripted::pauseAt(pauseTime, pauseSeconds);
  for (int i = 0; i < 24; ++i) {
    scripted::keyAt(0.2 + 0.05 * i, ScanPageUp, true);
    scripted::keyAt(0.22 + 0.05 * i, ScanPageUp, false);
  }
  scripted::keyAt(at(1.5), ScanPageUp, true);
  scripted::keyAt(at(1.52), ScanPageUp, false);
  scripted::keyAt(at(1.6), ScanDown, true);
  scripted::keyAt(at(2.4), ScanDown, false);
  scripted::keyAt(at(2.4), ScanLeft, true);
  scripted::keyAt(at(2.9), ScanLeft, false);
  scripted::keyAt(at(6.0), ScanEscape, true);
  EXPECT_TRUE(beginRun());
  seedRandomWith(7);
  generateCourse();
  while (runPass()) {
  }
  RunOutcome out{game.endReason, game.score,           game.level, game.scrollUnits,
                 game.animTick,  scripted::presents(), {},         {}};
  const uint32_t* page = scripted::lastPresented();
  out.lastPage.assign(page, page + PagePixels);
  out.pool.assign(entities.begin(), entities.end());
  endRun();
  return out;
}

TEST_F(Pause, ARunPausedForAMinutePlaysAsIfTheMinuteNeverHappened) {
  const RunOutcome plain = playScriptedRun(1.8, 0);
  ASSERT_NE(plain.endReason, Running);
  for (double pauseTime : {1.55, 1.8, 2.6}) {
    SCOPED_TRACE(pauseTime);
    const RunOutcome paused = playScriptedRun(pauseTime, 60.0);
    EXPECT_EQ(paused.endReason, plain.endReason);
    EXPECT_EQ(paused.score, plain.score);
    EXPECT_EQ(paused.level, plain.level);
    EXPECT_EQ(paused.scrollUnits, plain.scrollUnits);
    EXPECT_EQ(paused.animTick, plain.animTick);
    EXPECT_EQ(paused.presents, plain.presents);
    EXPECT_TRUE(paused.lastPage == plain.lastPage) << "the last frames differ";
    EXPECT_EQ(std::memcmp(paused.pool.data(), plain.pool.data(), sizeof(Entity) * PoolSize), 0)
        << "the entity pools differ";
  }
}

} // namespace
