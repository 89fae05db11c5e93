// The high-score screen: the table on the console, name entry, saving and the play-again prompt.
#include "scores/high_scores.h"

#include "scores/score_line.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/recorder.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "core/fields.h"
#include "core/game_state.h"

#include <cstdio>

namespace {

constexpr int PromptRow = 12;

int scoreTextLength(int32_t score) {
  char digits[16];
  return std::snprintf(digits, sizeof digits, score < 0 ? "%d" : " %d", score);
}

void showRow(const HighScoreTable& table, int i) {
  const HighScoreRow& row = table.rows[i];
  // A name column too wide for the console moves the score back inside it, cutting names.
  int column = table.nameWidth + 2;
  int lastFit = ConsoleColumns - scoreTextLength(row.entryScore) + 1;
  if (column > lastFit) column = lastFit;
  size_t shown = consoleFittingPrefix(row.entryName.data(), row.entryName.size(), column - 1);
  locate(i + 1, 1);
  printText(row.entryName.data(), shown, true);
  locate(i + 1, column);
  printInteger(row.entryScore, true);
}

void showTable(const HighScoreTable& table, int skippedRow) {
  for (int i = 0; i < TableRows; ++i)
    if (i != skippedRow) showRow(table, i);
}

std::string typedName() {
  static char line[MaxLineLength];
  int length = readLine("", line, MaxLineLength);
  // The plain console's input may end here: the name is then what was typed, nothing.
  if (length < 0) length = 0;
  ByteSource source = sourceFromText(line, static_cast<size_t>(length));
  static Field field;
  readField(source, field);
  return std::string(field.text, static_cast<size_t>(field.length));
}

bool askPlayAgain() {
  showScoreLine(true);
  // Keys typed before the question (the rest of a paste, say) never answer it; and all that is
  // pending is read at each poll, not a key every 10 ms (a mend of the prompt, which answered
  // from stale input and took minutes over a long paste).
  discardTypeAhead();
  locate(PromptRow, 1);
  printText("Play again?              ", true);
  for (;;) {
    char key[2];
    int length;
    while ((length = pollKey(key)) > 0) {
      if (key[0] == 'y') return true;
      if (key[0] == 'n') return false;
    }
    // Input that has ended can never answer "y".
    if (length < 0) return false;
    sleepMs(10);
  }
}

} // namespace

bool showHighScores() {
  closeScreen();
  clearScreen();
  const char* path = settings.tablePath.c_str();
  HighScoreTable table;
  if (!loadShownTable(path, table)) defaultTable(table);

  int newRow = placeRun(table, game.score);
  showScoreLine(false);
  showTable(table, newRow);
  if (newRow < TableRows) {
    locate(PromptRow, 1);
    printText("ENTER YOUR NAME", true);
    locate(newRow + 1, 1);
    HighScoreRow& row = table.rows[newRow];
    row.entryName = typedName();
    row.entryScore = game.score;
    // The width it shows in, so that a name beyond ASCII lines up with the others.
    int32_t width = consoleTextWidth(row.entryName.data(), row.entryName.size());
    if (width > table.nameWidth) table.nameWidth = width;
    clearScreen();
    showTable(table, TableRows);
  }
  // A replay shows the recorded table and leaves the one on disk alone. A save that fails keeps
  // the old file as it was, and says so (a mend: the table was silently not saved).
  std::string why;
  if (!recorder::replaying() && !saveRun(path, table, newRow, &why)) {
    std::string line = "The table could not be saved: " + why;
    locate(PromptRow + 1, 1);
    printText(line.c_str(), true);
    recorder::noteOnStderr("fairway: " + line);
  }
  bool again = askPlayAgain();
  endScoreLine();
  return again;
}
