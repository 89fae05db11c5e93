// The timed update step, the animation clock, the page flip and the run loop's keys.
#include "course/scroll.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "platform/page_flip.h"
#include "shell/run_loop.h"
#include "support/game_fixture.h"
#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

class RunLoop : public GameInTempFolder {
protected:
  void SetUp() override {
    GameInTempFolder::SetUp();
    // An empty art list: nothing to draw, nothing missing.
    writeFile("art/bmpfiles.txt", "0\r\n");
  }
};

TEST_F(RunLoop, UpdateGateAtFiveMilliseconds) {
  struct Case {
    double elapsed;
    bool updates;
  } cases[] = {{0.005, true}, {0.0049, false}, {0.0, false}, {0.25, true}};
  for (const Case& c : cases) {
    resetWholeGame();
    game.lastUpdateTime = 0.0f;
    scripted::advance(c.elapsed);
    game.stepUnits = -1;
    updateStep();
    EXPECT_EQ(game.stepUnits != -1, c.updates) << c.elapsed;
  }
}

TEST_F(RunLoop, StepUnitsRoundHalfToEvenAndAreCapped) {
  // Elapsed times of n / 8192 s or n / 16384 s are exact in a float, so that 61.5, 64.5 and
  // 63.75 units fall where they say: a half goes to the even side, more than a half up.
  struct Case {
    double elapsed;
    int32_t units;
  } cases[] = {{0.5, 6144},       {1.0, 12288},       {0.005, 61},
               {41.0 / 8192, 62}, {43.0 / 8192, 64},  {85.0 / 16384, 64},
               {100.0, 1228800},  {1000.0, 12288000}, {200000.0, MaxStepUnits}};
  for (const Case& c : cases) {
    resetWholeGame();
    game.lastUpdateTime = 0.0f;
    scripted::advance(c.elapsed);
    updateStep();
    EXPECT_EQ(game.stepUnits, c.units) << c.elapsed;
    EXPECT_FLOAT_EQ(game.lastUpdateTime, static_cast<float>(c.elapsed));
  }
}

TEST_F(RunLoop, AnimTickAdvancesAtMostOncePerStepAndNeverCatchesUp) {
  game.lastUpdateTime = 0.0f;
  scripted::advance(1.0); // eight ticks' worth of time
  updateStep();
  EXPECT_EQ(game.animTick, 1);
  scripted::advance(0.01);
  updateStep();
  EXPECT_EQ(game.animTick, 1); // the next tick is due 0.125 s after the last
  scripted::advance(0.12);
  updateStep();
  EXPECT_EQ(game.animTick, 2);
}

TEST_F(RunLoop, FlipAlternatesPagesAndTheFirstFlipOfARunShowsTheBlackPage) {
  ASSERT_TRUE(openScreen());
  EXPECT_EQ(currentWorkPage(), 0);
  mutablePagePixels(0)[1000] = 0xFFFFFF; // a first frame drawn into page 0
  flipPages();
  ASSERT_NE(scripted::lastPresented(), nullptr);
  EXPECT_EQ(scripted::lastPresented()[1000], 0u);
  EXPECT_EQ(workPageIndex(), 0);
  EXPECT_EQ(visiblePageIndex(), 1); // the still black page 1
  flipPages();
  EXPECT_EQ(workPageIndex(), 1);
  EXPECT_EQ(visiblePageIndex(), 0);
  EXPECT_EQ(currentWorkPage(), 0);
}

TEST_F(RunLoop, EscapeEndsTheRun) {
  scripted::keyAt(0.2, ScanEscape, true);
  ASSERT_TRUE(playRun());
  EXPECT_EQ(game.endReason, QuitKey);
  EXPECT_GT(scripted::presents(), 2);
  EXPECT_TRUE(screenIsOpen()); // the window stays open for the high-score screen
}

TEST_F(RunLoop, HeldPageUpRaisesOneLevelAndFreezesTheGame) {
  scripted::keyAt(0.1, ScanPageUp, true);
  scripted::keyAt(2.6, ScanPageUp, false);
  scripted::keyAt(2.7, ScanEscape, true);
  ASSERT_TRUE(playRun());
  EXPECT_EQ(game.level, 2);
  EXPECT_EQ(game.score, 2000);
}

TEST_F(RunLoop, EachPageUpPressIsOneLevel) {
  for (int i = 0; i < 3; ++i) {
    scripted::keyAt(0.1 + i * 0.2, ScanPageUp, true);
    scripted::keyAt(0.2 + i * 0.2, ScanPageUp, false);
  }
  scripted::keyAt(1.0, ScanEscape, true);
  ASSERT_TRUE(playRun());
  EXPECT_EQ(game.level, 4);
  EXPECT_EQ(game.score, 2000 + 3000 + 4000);
}

TEST_F(RunLoop, MissingArtListEndsTheProgram) {
  std::remove("art/bmpfiles.txt");
  scripted::keyAt(5.0, ScanEscape, true); // only if the failure screen failed to stop the run
  EXPECT_FALSE(playRun());
}

TEST(RandomSource, FractionsStayOnTheGridInsideTheUnitInterval) {
  seedRandomWith(12345);
  std::set<int> seen;
  for (int i = 0; i < 200000; ++i) {
    double r = randomFraction();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    double k = r * 32768.0;
    ASSERT_EQ(k, std::floor(k));
    seen.insert(static_cast<int>(k));
  }
  EXPECT_GT(seen.size(), 32000u); // covers the grid, not a few values
}

TEST(RandomSource, ScriptedDrawsComeFirstThenTheGeneratorResumes) {
  seedRandomWith(7);
  int ks[] = {0, 32767, 16384};
  scriptRandomDraws(ks, 3);
  EXPECT_EQ(randomFraction(), 0.0);
  EXPECT_EQ(randomFraction(), 32767.0 / 32768.0);
  EXPECT_EQ(randomFraction(), 0.5);
  double next = randomFraction();
  EXPECT_GE(next, 0.0);
  EXPECT_LT(next, 1.0);
}

TEST(GameStateScore, SaturatesInsteadOfWrapping) {
  resetWholeGame();
  game.score = 2147483000;
  addScore(1000);
  EXPECT_EQ(game.score, 2147483647);
  addScore(100);
  EXPECT_EQ(game.score, 2147483647);
}

} // namespace
