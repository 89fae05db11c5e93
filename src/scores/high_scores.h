// The high-score table, its file, name entry and the play-again prompt.
#pragma once

#include <cstdint>
#include <string>

constexpr int TableRows = 10;
constexpr int DefaultNameWidth = 13;

struct HighScoreRow {
  std::string entryName;
  int32_t entryScore;
};

struct HighScoreTable {
  HighScoreRow rows[TableRows];
  int32_t nameWidth;
};

// True to play again ("y"), false to end ("n").
bool showHighScores();

// The row this score enters at, the rows below moved down one; TableRows when it enters none.
int placeRun(HighScoreTable& table, int32_t score);

// The file's reader and writer, also used by the fuzzer.
// False when the file cannot be opened (the table is then the default one).
bool loadTable(const char* path, HighScoreTable& table);
// The table the screen shows: the same, read through the recorder (a replay gives the recorded
// bytes and reads no file).
bool loadShownTable(const char* path, HighScoreTable& table);
void defaultTable(HighScoreTable& table);
// Writes the table whole: a new file beside the old one (beside a link's target) renamed over
// it, or the old file rewritten in place where no new file may be made there; a missing folder
// is made. Fatal signals wait until it is done. False when nothing changed, with the system's
// reason in why when asked for.
bool saveTable(const char* path, const HighScoreTable& table, std::string* why = nullptr);
// Saves after a run whose row the screen placed at newRow of the shown table (TableRows: none).
// The row is placed into the table as the file holds it now, so that games ending together
// keep both rows: under a lock on the table's folder, waited for up to about ten seconds
// ("saving..." on the console after half a second), and after that without it.
bool saveRun(const char* path, const HighScoreTable& shown, int newRow, std::string* why = nullptr);

// The name as the file keeps it: whole unless it holds what no field can read back
// (a line end, more than a field holds, or a double quote in a name that needs quotes),
// in which case it is cut there.
std::string storableName(const std::string& name);
// The file's bytes for a table: name and score lines, CR LF after each.
std::string tableFileText(const HighScoreTable& table);
