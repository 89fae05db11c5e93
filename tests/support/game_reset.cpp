// Puts every module back to its program-start state, as a fresh process would have it.
#include "support/game_reset.h"

#include "actors/entity_pool.h"
#include "assets/asset_files.h"
#include "assets/sound.h"
#include "assets/sprites.h"
#include "course/terrain.h"
#include "platform/mute.h"
#include "platform/recorder.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "core/path_case.h"
#include "shell/run_loop.h"

// Calls the reset of each module in turn, so that tests sharing one process do not see each
// other's state; the fixture runs it before and after a test.
void resetWholeGame() {
  shutdownScreen();
  recorder::reset();
  settings = Settings{};
  scripted::reset();
  resetArt();
  resetAssetNotes();
  forgetFolderListings();
  resetSound();
  resetEntities();
  resetTerrain();
  resetProgramState();
  scriptRandomDraws(nullptr, 0);
  seedRandomWith(1);
  resetGameState();
  // Set to the defaults again, replacing whatever the resets above may have left in it.
  settings = Settings{};
  resetMute();
}
