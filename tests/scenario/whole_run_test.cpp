// Whole runs from start to exit on the scripted backend, with the game's own art and sounds:
// each way a run ends, a hole in one, a level-up by scrolling, runs back to back.
#include "actors/entity_pool.h"
#include "assets/sound.h"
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

namespace {

// Drives whole runs through the calls the program entry makes: beginRun, runPass until it returns
// false, endRun and, in the longer tests, showHighScores. The fixture resets the game, enters a
// fresh folder and copies the real pack there. Between passes the tests or the bot set scripted
// keys, which the next pass acts on. A held Escape makes runPass return false, so loops release it
// after endRun, before another run begins.
class WholeRun : public GameInTempFolder {
protected:
  void SetUp() override {
    GameInTempFolder::SetUp();
    // Needs the base SetUp first: the pack is copied into the current folder, which must already
    // be the temporary one.
    copyGamePack();
  }
};

// Plays one run the way the program entry does, the bot steering between passes, until it
// ends or the simulated time runs out (then Escape).
int32_t playWithBot(BotGoal goal, int levelSkips, uint32_t seed, double maxSeconds) {
  if (!beginRun()) return -1;
  seedRandomWith(seed);
  generateCourse();
  // Setting the lowest bit keeps the state non-zero, since BotWander's xorshift would stay at zero
  // for good. Seed 2 multiplies out to 1013904226, which becomes 1013904227.
  BotMemory memory{seed * 2654435761u | 1u, 0, 0};
  double deadline = scripted::now() + maxSeconds;
  int skipped = 0;
  do {
    // One skip per pass, because a press raises the level once in the next pass.
    if (skipped < levelSkips) {
      botSkipLevel();
      ++skipped;
    }
    // Past the deadline the run ends with the quit reason, which matches none of the wanted
    // endings, so the caller tries its next seed.
    if (scripted::now() > deadline) scripted::setKey(ScanEscape, true);
    botSteer(goal, memory);
  } while (runPass());
  int32_t reason = game.endReason;
  endRun();
  scripted::setKey(ScanEscape, false);
  return reason;
}

TEST_F(WholeRun, EachWayARunEnds) {
  struct Case {
    BotGoal goal;
    int levelSkips;
    int32_t reason;
    const char* what;
  } cases[] = {
      {BotMine, 9, HitMine, "mine"},
      {BotTank, 24, HitTank, "tank"},
      {BotShell, 24, HitShell, "shell"},
      {BotDeepWater, 40, Drowned, "deep water"},
  };
  scripted::setPresentCost(0.01);
  for (const Case& c : cases) {
    bool seen = false;
    // The first seed that ends the wanted way is enough; other endings on the way are not
    // failures.
    for (uint32_t seed = 1; seed <= 12 && !seen; ++seed)
      seen = playWithBot(c.goal, c.levelSkips, seed, 120.0) == c.reason;
    EXPECT_TRUE(seen) << "no run ended by " << c.what;
  }
}

TEST_F(WholeRun, EscapeQuitsAndTheEndScreenSoundsPlay) {
  ASSERT_TRUE(beginRun());
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(runPass());
  scripted::setKey(ScanEscape, true);
  EXPECT_FALSE(runPass());
  EXPECT_EQ(game.endReason, QuitKey);
  endRun();
  EXPECT_TRUE(registry.sets.empty());
}

TEST_F(WholeRun, ABallRollingIntoAStandingFlagIsAHoleInOne) {
  ASSERT_TRUE(beginRun());
  // A flag at pixel (300, 100) and a ball just left of its hole, in the same lane.
  spawnEntity(Flag, 300, 100, 0);
  spawnEntity(Ball, 296, 104, 0);
  // Takes the ball's slot as the one just below the first free slot, which holds while slots fill
  // in order: flag in 0, ball in 1, findFreeSlot gives 2.
  entities[findFreeSlot() - 1].velocity = 384;
  for (int i = 0; i < 5 && game.activeBanner != HoleInOne; ++i)
    ASSERT_TRUE(runPass());
  EXPECT_EQ(game.activeBanner, HoleInOne);
  EXPECT_EQ(game.score, 200);
  EXPECT_EQ(soundPlaysStarted(SoundHoleInOne), 1);
  scripted::setKey(ScanEscape, true);
  runPass();
  endRun();
}

TEST_F(WholeRun, TwoHundredColumnsRaiseTheLevel) {
  scripted::setPresentCost(0.02);
  bool levelled = false;
  for (uint32_t seed = 1; seed <= 8 && !levelled; ++seed) {
    ASSERT_TRUE(beginRun());
    seedRandomWith(seed);
    generateCourse();
    BotMemory memory{};
    int columnsSeen = 0;
    int lastColumns = 0;
    do {
      botSteer(BotSurvive, memory);
      // Counts changes seen between passes, so a pass that moves the counter by two adds one. From
      // 0, the values 1 to 199 give the 199 expected below.
      if (game.columnsThisLevel != lastColumns) ++columnsSeen;
      lastColumns = game.columnsThisLevel;
      if (game.level == 2) {
        levelled = true;
        // Makes the next pass the last, so the checks after the loop see level 2.
        scripted::setKey(ScanEscape, true);
      }
    } while (runPass());
    if (levelled) {
      EXPECT_EQ(game.level, 2);
      EXPECT_GE(game.score, 2000);
      EXPECT_EQ(soundPlaysStarted(SoundLevelUp), 1);
      EXPECT_GE(columnsSeen, 199);
    }
    endRun();
    scripted::setKey(ScanEscape, false);
  }
  EXPECT_TRUE(levelled);
}

TEST_F(WholeRun, AMineCrashThenTheTableThenAnotherRunThenQuit) {
  scripted::setPresentCost(0.01);
  // Queued before the first run but meant for the table after it: the name, then the answer that
  // starts the second run.
  scripted::typeLine("Mia");
  scripted::typeKeys("y");
  int runs = 0;
  int32_t firstScore = 0;
  bool again = true;
  // The program entry's loop, with the bot steering the first run into a mine.
  while (again) {
    ++runs;
    ASSERT_TRUE(beginRun());
    BotMemory memory{};
    int skips = runs == 1 ? 9 : 0;
    do {
      if (skips > 0) {
        botSkipLevel();
        --skips;
      }
      // Escape is down before the second run's first pass, so that run quits without play.
      if (runs == 2) scripted::setKey(ScanEscape, true);
      botSteer(runs == 1 ? BotMine : BotIdle, memory);
    } while (runPass());
    if (runs == 1) {
      EXPECT_EQ(game.endReason, HitMine);
      EXPECT_EQ(soundPlaysStarted(SoundExplode), 1);
      EXPECT_EQ(soundPlaysStarted(SoundLevelUp), 9);
      firstScore = game.score;
    } else {
      EXPECT_EQ(game.endReason, QuitKey);
      scripted::typeKeys("n");
    }
    endRun();
    scripted::setKey(ScanEscape, false);
    again = showHighScores();
  }
  shutdownScreen();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(scripted::windowsOpened(), 2);
  ASSERT_GE(firstScore, 54000);
  HighScoreTable table;
  ASSERT_TRUE(loadTable("hiscore.txt", table));
  // The expected place depends on the score the run happened to reach: 60000 belongs at index 4,
  // 120000 at index 3. Below 54000 neither would be sure, hence the assertion above.
  int row = firstScore > 100000 ? 3 : 4;
  EXPECT_EQ(table.rows[row].entryName, "Mia");
  EXPECT_EQ(table.rows[row].entryScore, firstScore);
  EXPECT_EQ(table.rows[9].entryName, "Mulligan");
}

TEST_F(WholeRun, TwentyRunsBackToBackLeaveNothingBehind) {
  scripted::setPresentCost(0.01);
  int filesAtStart = openFileCount();
  for (int run = 0; run < 20; ++run) {
    ASSERT_TRUE(beginRun());
    BotMemory memory{static_cast<uint32_t>(run) * 977u + 1u, 0, 0};
    int passes = 0;
    do {
      botSteer(BotWander, memory);
      // Ends a run that has lasted 300 passes; one that ends sooner never gets here.
      if (++passes == 300) scripted::setKey(ScanEscape, true);
    } while (runPass());
    endRun();
    scripted::setKey(ScanEscape, false);
    scripted::typeLine("Runner");
    scripted::typeKeys("y");
    ASSERT_TRUE(showHighScores());
    EXPECT_TRUE(registry.sets.empty());
    EXPECT_EQ(findFreeSlot(), 0);
    EXPECT_EQ(openFileCount(), filesAtStart) << "after run " << run;
  }
  shutdownScreen();
}

} // namespace
