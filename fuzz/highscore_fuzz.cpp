// Fuzzes the high-score screen end to end: any file, any typed name, any score must leave a
// ten-row file that reads back exactly as the screen placed it.
//
// Input: flags, a 32-bit score (little-endian), the typed name's length, the name, then the
// bytes of "hiscore.txt". Flags: bit 0 no file at all, bit 1 a folder in the file's place.
#include "platform/scripted/scripted.h"
#include "scores/high_scores.h"
#include "core/fields.h"
#include "core/game_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what, int row) {
  std::fprintf(stderr, "highscore_fuzz: %s (row %d)\n", what, row);
  std::abort();
}

// The first field of a typed line, as the screen takes it.
std::string firstField(const std::string& line) {
  static Field field;
  ByteSource source = sourceFromText(line.data(), line.size());
  readField(source, field);
  return std::string(field.text, static_cast<size_t>(field.length));
}

int entriesIn(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  closedir(dir);
  return count;
}

// A fresh folder per input; a RAM disk where there is one, since every save syncs.
std::string enterFreshFolder(std::string& previous) {
  char here[4096];
  if (!getcwd(here, sizeof here)) fail("no working directory", -1);
  previous = here;
  struct stat info;
  std::string pattern = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)
                            ? "/dev/shm/fairway-fuzz-XXXXXX"
                            : "/tmp/fairway-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) fail("mkdtemp", -1);
  if (chdir(pattern.c_str()) != 0) fail("chdir", -1);
  return pattern;
}

void writeBytes(const char* path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path, "wb");
  if (!out) fail("cannot write the input file", -1);
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
}

void check(const uint8_t* data, size_t size) {
  uint8_t header[6] = {};
  if (size > 0) std::memcpy(header, data, size < sizeof header ? size : sizeof header);
  size_t at = size < sizeof header ? size : sizeof header;
  bool noFile = header[0] & 1;
  bool folderInPlace = header[0] & 2;
  uint32_t rawScore = header[1] | header[2] << 8 | header[3] << 16 | uint32_t{header[4]} << 24;
  int32_t score = static_cast<int32_t>(rawScore);
  size_t nameLength = header[5] < size - at ? header[5] : size - at;
  std::string typed;
  if (nameLength > 0) typed.assign(reinterpret_cast<const char*>(data + at), nameLength);
  at += nameLength;

  if (folderInPlace) {
    if (mkdir("hiscore.txt", 0755) != 0) fail("mkdir", -1);
  } else if (!noFile) {
    writeBytes("hiscore.txt", data + at, size - at);
  }

  // What the screen should make of it, worked out here on its own.
  HighScoreTable expected;
  if (!loadTable("hiscore.txt", expected)) defaultTable(expected);
  int newRow = 0;
  while (newRow < TableRows && expected.rows[newRow].entryScore >= score)
    ++newRow;
  std::string entered = firstField(typed);
  if (newRow < TableRows) {
    for (int j = TableRows - 1; j > newRow; --j)
      expected.rows[j] = expected.rows[j - 1];
    expected.rows[newRow] = {entered, score};
  }

  scripted::reset();
  game.score = score;
  scripted::typeLine(typed);
  scripted::typeKeys("n");
  if (showHighScores()) fail("\"n\" answered yes", -1);

  if (folderInPlace) {
    struct stat info;
    if (stat("hiscore.txt", &info) != 0 || !S_ISDIR(info.st_mode)) fail("folder replaced", -1);
    if (entriesIn(".") != 1 || entriesIn("hiscore.txt") != 0) fail("temporary file left", -1);
    rmdir("hiscore.txt");
    return;
  }
  if (entriesIn(".") != 1) fail("temporary file left", -1);

  HighScoreTable back;
  if (!loadTable("hiscore.txt", back)) fail("no file written", -1);
  int32_t widest = 0;
  for (int i = 0; i < TableRows; ++i) {
    const HighScoreRow& row = back.rows[i];
    if (row.entryName != expected.rows[i].entryName) fail("name does not read back", i);
    if (row.entryScore != expected.rows[i].entryScore) fail("score does not read back", i);
    if (static_cast<int32_t>(row.entryName.size()) > widest)
      widest = static_cast<int32_t>(row.entryName.size());
  }
  if (newRow < TableRows && back.rows[newRow].entryName != entered)
    fail("entered name does not read back", newRow);
  if (back.nameWidth != widest) fail("name width", -1);

  // The file holds exactly what the writer makes of the table it reads back as: no stray bytes,
  // no eleventh row.
  FILE* in = std::fopen("hiscore.txt", "rb");
  std::string bytes;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    bytes.append(chunk, n);
  std::fclose(in);
  if (bytes != tableFileText(back)) fail("file is not the table's own text", -1);
  unlink("hiscore.txt");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string previous;
  std::string folder = enterFreshFolder(previous);
  check(data, size);
  if (chdir(previous.c_str()) != 0) fail("chdir back", -1);
  if (rmdir(folder.c_str()) != 0) fail("folder not empty", -1);
  return 0;
}
