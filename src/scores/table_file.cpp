// The high-score file: read as twenty text fields, and its text as written.
#include "scores/high_scores.h"

#include "platform/console.h"
#include "platform/recorder.h"
#include "core/fields.h"
#include "core/plain_files.h"
#include "core/rounding.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct DefaultRow {
  const char* name;
  int32_t score;
};

constexpr DefaultRow DefaultRows[TableRows] = {
    {"Niblick", 250000}, {"Sandwedge", 200000}, {"Albatross", 150000}, {"Greenskeepers", 100000},
    {"Lob", 50000},      {"Birdie", 25000},     {"Eagle", 12500},      {"Hazardous", 6250},
    {"Mulligan", 3125},  {"Dimple", 1}};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool needsQuotes(const std::string& name) {
  if (name.empty()) return false;
  if (isBlank(name[0]) || name[0] == '"') return true;
  return name.find(',') != std::string::npos;
}

} // namespace

std::string storableName(const std::string& name) {
  // A field never holds more, nor a line end.
  std::string kept = name.substr(0, std::min<size_t>(name.size(), MaxFieldLength));
  kept = kept.substr(0, kept.find_first_of("\r\n"));
  // Inside quotes the next double quote would end the name: keep what reads back.
  if (needsQuotes(kept)) kept = kept.substr(0, kept.find('"'));
  return kept;
}

std::string tableFileText(const HighScoreTable& table) {
  std::string text;
  for (const HighScoreRow& row : table.rows) {
    std::string name = storableName(row.entryName);
    if (needsQuotes(name))
      text += '"' + name + '"';
    else
      text += name;
    text += "\r\n";
    text += std::to_string(row.entryScore);
    text += "\r\n";
  }
  return text;
}

void defaultTable(HighScoreTable& table) {
  for (int i = 0; i < TableRows; ++i) {
    table.rows[i].entryName = DefaultRows[i].name;
    table.rows[i].entryScore = DefaultRows[i].score;
  }
  table.nameWidth = DefaultNameWidth;
}

int placeRun(HighScoreTable& table, int32_t score) {
  int newRow = 0;
  while (newRow < TableRows && !(table.rows[newRow].entryScore < score))
    ++newRow;
  for (int j = TableRows - 1; j > newRow; --j)
    table.rows[j] = table.rows[j - 1];
  return newRow;
}

namespace {

// Twenty fields are far less; a larger file is read up to here, as any text file is.
constexpr size_t MaxTableBytes = size_t{16} << 20;

void readRows(ByteSource& source, HighScoreTable& table) {
  static Field field; // 4 KB: kept off the stack
  table.nameWidth = 0;
  for (HighScoreRow& row : table.rows) {
    readField(source, field);
    row.entryName.assign(field.text, static_cast<size_t>(field.length));
    int32_t width = consoleTextWidth(field.text, static_cast<size_t>(field.length));
    if (width > table.nameWidth) table.nameWidth = width;
    readField(source, field);
    row.entryScore = roundToInt32(fieldToNumber(field));
  }
}

} // namespace

bool loadTable(const char* path, HighScoreTable& table) {
  // A folder, a pipe or a device in its place counts as no table at all.
  FILE* in = openPlainFile(path);
  if (!in) return false;
  ByteSource source = sourceFromFile(in);
  readRows(source, table);
  std::fclose(in);
  return true;
}

bool loadShownTable(const char* path, HighScoreTable& table) {
  // Through the recorder: the table decides whether a name is asked for.
  std::string bytes;
  if (!recorder::tableBytes(path, MaxTableBytes, bytes)) return false;
  ByteSource source = sourceFromText(bytes.data(), bytes.size());
  readRows(source, table);
  return true;
}
