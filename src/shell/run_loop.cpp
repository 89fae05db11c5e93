// One run: loading, the timed update and draw loop, the page flip, teardown.
#include "shell/run_loop.h"

#include "actors/behaviours.h"
#include "actors/cart.h"
#include "actors/entity_pool.h"
#include "assets/sound.h"
#include "assets/sprites.h"
#include "course/scroll.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "rules/collisions.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "platform/page_flip.h"
#include "core/rounding.h"

namespace {

constexpr double UpdateGateSeconds = 0.005;
constexpr double AnimTickSeconds = 0.125;
constexpr int PassSleepMs = 5;

// Program-wide: carried from run to run.
float nextAnimTime = 0.0f;
// Levels skipped with Page Up this run, for a replay's report.
int levelSkips = 0;

void teardownRun() {
  releaseArt();
  resetEntities();
  stopAudio();
}

} // namespace

void resetProgramState() {
  resetPageFlip();
  nextAnimTime = 0.0f;
  game.scrollUnits = 0;
  frameCounter = FrameCounter{};
}

void advanceAnimTick() {
  if (clockSeconds() > static_cast<double>(nextAnimTime)) {
    nextAnimTime = static_cast<float>(clockSeconds() + AnimTickSeconds);
    ++game.animTick;
  }
}

void updateStep() {
  if (clockSeconds() - static_cast<double>(game.lastUpdateTime) < UpdateGateSeconds) return;
  double units = (clockSeconds() - static_cast<double>(game.lastUpdateTime)) * UnitsPerSecond;
  double rounded = roundHalfEven(units);
  game.stepUnits = rounded > MaxStepUnits ? MaxStepUnits : static_cast<int32_t>(rounded);
  advanceAnimTick();
  advanceScroll();
  updateEntities();
  steerCart();
  expireBanner();
  checkCollisions();
  // Time spent above (an end screen's wait included) is never simulated.
  game.lastUpdateTime = static_cast<float>(clockSeconds());
}

void drawFrame() {
  drawTerrain();
  drawEntities();
  drawCart();
  drawBanner();
  drawHud();
}

bool beginRun() {
  seedRandom();
  if (!openScreen()) return false;
  resetGameState();
  // A failure has shown its message; the program entry closes the window and ends.
  if (!startAudio()) return false;
  loadSounds();
  if (!loadArt()) {
    teardownRun();
    return false;
  }
  generateCourse();
  levelSkips = 0;
  return true;
}

int levelSkipsThisRun() {
  return levelSkips;
}

// A report's replay shows only the last page of each run, and drawing is most of its cost.
// Nothing but the page depends on drawing, so it draws the pass that ends a run and no other,
// making every other call as the game does: the counter's clock readings, the page flip, and
// the keys in the same order.
namespace {
bool drawsEveryPass() {
  return !settings.replayReport || settings.testDrawEveryPass;
}
} // namespace

bool runPass() {
  updateStep();
  if (drawsEveryPass()) {
    drawFrame();
    drawFrameCounter();
    flipPages();
    if (isKeyDown(ScanEscape)) game.endReason = QuitKey;
  } else {
    int32_t shown = frameCounterShown();
    countFrame();
    if (isKeyDown(ScanEscape)) game.endReason = QuitKey;
    if (game.endReason != Running) {
      drawFrame();
      printFrameCounter(shown);
    }
    flipPages();
  }
  if (isKeyDown(ScanPageUp)) {
    levelUp();
    ++levelSkips;
    // The game stands still while the key is held; the clock runs on.
    while (isKeyDown(ScanPageUp))
      sleepMs(PassSleepMs);
  }
  sleepMs(PassSleepMs);
  return game.endReason == Running;
}

void endRun() {
  teardownRun();
}

bool playRun() {
  if (!beginRun()) return false;
  while (runPass()) {
  }
  endRun();
  return true;
}
