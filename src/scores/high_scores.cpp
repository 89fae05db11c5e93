// High scores (to be filled in): until then every run is the last.
#include "scores/high_scores.h"

#include "platform/screen.h"

bool showHighScores() {
  closeScreen();
  return false;
}
bool loadTable(const char*, HighScoreTable&) { return false; }
void defaultTable(HighScoreTable&) {}
bool saveTable(const char*, const HighScoreTable&) { return false; }
