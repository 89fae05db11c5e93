// The program entry: runs and high-score screens until the player declines.
#include "shell/program.h"

#include "platform/screen.h"
#include "scores/high_scores.h"
#include "shell/run_loop.h"

int programMain() {
  while (playRun()) {
    if (!showHighScores()) break;
  }
  shutdownScreen();
  return 0;
}
