// A report's replay draws only the pass that ends each run. Sessions of bot-steered runs are
// played twice, drawing every pass and drawing only the last, and must agree pass by pass (the
// run's state, the entity pool, the course, the frame counter) and in the last page shown.
#include "actors/entity_pool.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "support/bot.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DrawingFree : public GameInTempFolder {
protected:
  void SetUp() override {
    GameInTempFolder::SetUp();
    copyGamePack();
  }
};

uint64_t mix(uint64_t hash, const void* bytes, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i)
    hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

// Everything a pass leaves for the next one to read. The cart's picture is left out: it points
// into art loaded afresh by each session.
uint64_t stateAfterPass() {
  GameState g = game;
  g.cart.frame = nullptr;
  uint64_t h = mix(14695981039346656037ull, &g, sizeof g);
  h = mix(h, entities.data(), sizeof(Entity) * entities.size());
  h = mix(h, terrain.data(), sizeof terrain[0] * terrain.size());
  h = mix(h, &frameCounter, sizeof frameCounter);
  double now = clockSeconds();
  return mix(h, &now, sizeof now);
}

struct Session {
  BotGoal goal;
  int levelSkips;
  uint32_t seed;
  int runs;
};

struct Played {
  std::vector<uint64_t> passes;
  std::vector<int32_t> ends, scores, levels;
  std::vector<uint64_t> lastPages;
  uint64_t fifthPage = 0;
};

Played play(const Session& s, bool everyPass) {
  resetWholeGame();
  settings.replayReport = true;
  settings.testDrawEveryPass = everyPass;
  scripted::setPresentCost(0.01);
  Played out;
  // Runs back to back, as a session has them: the scroll and the counter carry over.
  for (int run = 0; run < s.runs; ++run) {
    if (!beginRun()) return out;
    seedRandomWith(s.seed + static_cast<uint32_t>(run));
    generateCourse();
    BotMemory memory{s.seed * 2654435761u | 1u, 0, 0};
    double deadline = scripted::now() + 60.0;
    int skipped = 0;
    bool going = true;
    while (going) {
      if (skipped < s.levelSkips) {
        botSkipLevel();
        ++skipped;
      }
      if (scripted::now() > deadline) scripted::setKey(ScanEscape, true);
      botSteer(s.goal, memory);
      going = runPass();
      out.passes.push_back(stateAfterPass());
      if (out.passes.size() == 5)
        out.fifthPage = mix(0, pagePixels(visiblePageIndex()), PagePixels * 4);
    }
    out.ends.push_back(game.endReason);
    out.scores.push_back(game.score);
    out.levels.push_back(game.level);
    out.lastPages.push_back(mix(0, pagePixels(visiblePageIndex()), PagePixels * 4));
    endRun();
    scripted::setKey(ScanEscape, false);
  }
  return out;
}

TEST_F(DrawingFree, EveryPassAgreesWithADrawnSession) {
  const Session sessions[] = {
      {BotMine, 9, 3, 2},    {BotTank, 24, 5, 2},    {BotShell, 24, 7, 1}, {BotDeepWater, 40, 2, 2},
      {BotWander, 0, 11, 3}, {BotSurvive, 4, 13, 1}, {BotIdle, 0, 17, 2},
  };
  for (const Session& s : sessions) {
    Played drawn = play(s, true);
    Played bare = play(s, false);
    SCOPED_TRACE(testing::Message() << "goal " << s.goal << ", seed " << s.seed);
    ASSERT_EQ(drawn.ends.size(), static_cast<size_t>(s.runs));
    EXPECT_EQ(drawn.ends, bare.ends);
    EXPECT_EQ(drawn.scores, bare.scores);
    EXPECT_EQ(drawn.levels, bare.levels);
    EXPECT_EQ(drawn.lastPages, bare.lastPages);
    // Or the two sessions were the same one.
    EXPECT_NE(drawn.fifthPage, bare.fifthPage);
    ASSERT_EQ(drawn.passes.size(), bare.passes.size());
    for (size_t i = 0; i < drawn.passes.size(); ++i)
      ASSERT_EQ(drawn.passes[i], bare.passes[i]) << "pass " << i;
  }
}

} // namespace
