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

// The file's reader and writer, also used by the fuzzer.
// False when the file cannot be opened (the table is then the default one).
bool loadTable(const char* path, HighScoreTable& table);
void defaultTable(HighScoreTable& table);
// Writes a new file beside the old one and renames it over; false when nothing changed.
bool saveTable(const char* path, const HighScoreTable& table);

// The name as the file keeps it: whole unless it holds what no field can read back
// (a line end, more than a field holds, or a double quote in a name that needs quotes),
// in which case it is cut there.
std::string storableName(const std::string& name);
// The file's bytes for a table: name and score lines, CR LF after each.
std::string tableFileText(const HighScoreTable& table);
