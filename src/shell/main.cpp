// The game executable.
#include "platform/fatal_signals.h"
#include "platform/settings.h"
#include "shell/program.h"

#include <cstdlib>

int main(int argc, char** argv) {
  // Before any thread starts: this thread is the one that takes the fatal signals.
  startSignalPolicy();
  // Tests only: a pause in the middle of each save, for a signal to arrive in.
  if (const char* delay = std::getenv("FAIRWAY_TEST_SAVE_DELAY_MS"))
    settings.testSaveDelayMs = std::atoi(delay);
  if (const char* every = std::getenv("FAIRWAY_TEST_DRAW_EVERY_PASS"))
    settings.testDrawEveryPass = *every == '1';
  return programMain(argc, argv);
}
