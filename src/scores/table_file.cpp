// The high-score file: read as twenty text fields, written whole beside the old one and renamed.
#include "scores/high_scores.h"

#include "shell/fields.h"
#include "shell/plain_files.h"
#include "shell/rounding.h"

#include <cstdio>
#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// The folder the table lives in, where the new file must be made so that rename stays atomic.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t modeForNewTable(const char* path) {
  struct stat old;
  if (stat(path, &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  // What a plain create would have given.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, const std::string& bytes) {
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    close(fd);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fwrite and fclose can both look fine on a full disk: only fflush and fsync tell.
  ok = ok && std::fflush(out) == 0;
  ok = ok && fsync(fileno(out)) == 0;
  ok = std::fclose(out) == 0 && ok;
  return ok;
}

void syncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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

bool loadTable(const char* path, HighScoreTable& table) {
  // A folder, a pipe or a device in its place counts as no table at all.
  FILE* in = openPlainFile(path);
  if (!in) return false;
  ByteSource source = sourceFromFile(in);
  static Field field; // 4 KB: kept off the stack
  table.nameWidth = 0;
  for (HighScoreRow& row : table.rows) {
    readField(source, field);
    row.entryName.assign(field.text, static_cast<size_t>(field.length));
    if (field.length > table.nameWidth) table.nameWidth = field.length;
    readField(source, field);
    row.entryScore = roundToInt32(fieldToNumber(field));
  }
  std::fclose(in);
  return true;
}

bool saveTable(const char* path, const HighScoreTable& table) {
  std::string target = path;
  struct stat old;
  bool exists = lstat(path, &old) == 0;
  // A table its owner made read-only stays as it is, as a plain rewrite would have left it.
  if (exists && S_ISREG(old.st_mode) && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
    return false;

  std::string temporary = target + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // The mode only matters to other users; a file system that refuses it still keeps the table.
  (void)fchmod(fd, modeForNewTable(path));
  if (!writeAll(fd, tableFileText(table)) || std::rename(temporary.c_str(), path) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  syncFolder(folderOf(target));
  return true;
}
