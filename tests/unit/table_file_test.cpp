// The high-score file: reading its fields, writing it byte for byte, names that must read back,
// and saves that fail without touching the old table.
#include "scores/high_scores.h"
#include "support/game_fixture.h"
#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string DefaultFile =
    "Niblick\r\n250000\r\nSandwedge\r\n200000\r\nAlbatross\r\n150000\r\nGreenskeepers\r\n100000\r\n"
    "Lob\r\n50000\r\nBirdie\r\n25000\r\nEagle\r\n12500\r\nHazardous\r\n6250\r\nMulligan\r\n3125\r\n"
    "Dimple\r\n1\r\n";

// Everything in the current folder, so that a left-over temporary file shows.
std::vector<std::string> folderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("."))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

HighScoreTable tableOfNames(const std::string (&names)[TableRows]) {
  HighScoreTable table;
  for (int i = 0; i < TableRows; ++i)
    table.rows[i] = {names[i], (i - 5) * 1000};
  table.nameWidth = 0;
  return table;
}

class TableFile : public GameInTempFolder {};

TEST_F(TableFile, DefaultTableIsWrittenByteForByte) {
  HighScoreTable table;
  defaultTable(table);
  EXPECT_EQ(table.nameWidth, 13);
  ASSERT_TRUE(saveTable("hiscore.txt", table));
  EXPECT_EQ(readFile("hiscore.txt"), DefaultFile);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"hiscore.txt"});
}

TEST_F(TableFile, FieldsAreReadWhereverTheyLie) {
  HighScoreTable table;
  EXPECT_FALSE(loadTable("hiscore.txt", table));
  fs::create_directory("folder");
  EXPECT_FALSE(loadTable("folder", table));

  // Commas split fields as line ends do; missing fields are empty and 0; beyond 20, unread.
  writeFile("hiscore.txt", "Ann,12.5\r\nBo\n13.5\r\"Cy\",&H10\r\nabc\r\nxyz\r\n\r\n\r\nq\r\n-7x");
  ASSERT_TRUE(loadTable("hiscore.txt", table));
  struct Row {
    const char* name;
    int32_t score;
  } expected[TableRows] = {{"Ann", 12}, {"Bo", 14}, {"Cy", 16}, {"abc", 0}, {"", 0},
                           {"q", -7},   {"", 0},    {"", 0},    {"", 0},    {"", 0}};
  for (int i = 0; i < TableRows; ++i) {
    EXPECT_EQ(table.rows[i].entryName, expected[i].name) << i;
    EXPECT_EQ(table.rows[i].entryScore, expected[i].score) << i;
  }
  EXPECT_EQ(table.nameWidth, 3);

  // Out-of-range scores clamp to 32 bits.
  writeFile("hiscore.txt", "a\r\n1e12\r\nb\r\n-1e12\r\nc\r\n2147483647.5\r\n");
  ASSERT_TRUE(loadTable("hiscore.txt", table));
  EXPECT_EQ(table.rows[0].entryScore, INT32_MAX);
  EXPECT_EQ(table.rows[1].entryScore, INT32_MIN);
  EXPECT_EQ(table.rows[2].entryScore, INT32_MAX);

  writeFile("hiscore.txt", "");
  ASSERT_TRUE(loadTable("hiscore.txt", table));
  EXPECT_EQ(table.nameWidth, 0);
  EXPECT_EQ(table.rows[9].entryName, "");
}

TEST_F(TableFile, NamesThatWouldNotReadBackAreQuoted) {
  const std::string names[TableRows] = {
      "Smith, J", "  lead", "\tTab", "trail  ", "", "a\"b", "\x01\x7f\xe9", std::string("n\0l", 3),
      ",",        "  "};
  const std::string lines[TableRows] = {
      "\"Smith, J\"", "\"  lead\"",           "\"\tTab\"", "trail  ", "", "a\"b",
      "\x01\x7f\xe9", std::string("n\0l", 3), "\",\"",     "\"  \""};
  HighScoreTable table = tableOfNames(names);
  ASSERT_TRUE(saveTable("hiscore.txt", table));
  std::string expected;
  for (int i = 0; i < TableRows; ++i)
    expected += lines[i] + "\r\n" + std::to_string((i - 5) * 1000) + "\r\n";
  EXPECT_EQ(readFile("hiscore.txt"), expected);

  HighScoreTable back;
  ASSERT_TRUE(loadTable("hiscore.txt", back));
  for (int i = 0; i < TableRows; ++i) {
    EXPECT_EQ(back.rows[i].entryName, names[i]) << i;
    EXPECT_EQ(back.rows[i].entryScore, table.rows[i].entryScore) << i;
  }
}

TEST_F(TableFile, NamesNoFieldCanHoldAreCutWhereTheyStopReadingBack) {
  // None of these can come from a field; the table handed to the writer may still hold them.
  const std::string names[TableRows] = {
      "\"abc",           "a,b\"c", "ab\r\ncd", "ab\rcd",
      "  x\"y",          "ok",     "x\ny",     std::string(5000, 'k'),
      "plain \"quote\"", ""};
  const std::string kept[TableRows] = {
      "", "a,b", "ab", "ab", "  x", "ok", "x", std::string(4096, 'k'), "plain \"quote\"", ""};
  HighScoreTable table = tableOfNames(names);
  ASSERT_TRUE(saveTable("hiscore.txt", table));
  HighScoreTable back;
  ASSERT_TRUE(loadTable("hiscore.txt", back));
  for (int i = 0; i < TableRows; ++i) {
    EXPECT_EQ(storableName(names[i]), kept[i]) << i;
    EXPECT_EQ(back.rows[i].entryName, kept[i]) << i;
    EXPECT_EQ(back.rows[i].entryScore, table.rows[i].entryScore) << i;
  }
}

TEST_F(TableFile, FailedSaveLeavesTheOldTableAndNoTemporaryFile) {
  HighScoreTable table;
  defaultTable(table);
  table.rows[0].entryName = "New";

  // Rename cannot put a file over a folder.
  fs::create_directory("hiscore.txt");
  writeFile("hiscore.txt/keep", "x");
  EXPECT_FALSE(saveTable("hiscore.txt", table));
  EXPECT_TRUE(fs::is_directory("hiscore.txt"));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"hiscore.txt"});
  fs::remove_all("hiscore.txt");

  // A file where the table's folder should be: no folder can be made.
  writeFile("taken", "x");
  EXPECT_FALSE(saveTable("taken/hiscore.txt", table));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"taken"});
  std::remove("taken");

  // A write that runs out of room half-way, as on a full disk.
  writeFile("hiscore.txt", "Old\r\n7\r\n");
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  tiny.rlim_cur = 16;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  bool saved = saveTable("hiscore.txt", table);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile("hiscore.txt"), "Old\r\n7\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"hiscore.txt"});
}

TEST_F(TableFile, SavedTableKeepsTheOldModeOrGetsTheUsualOne) {
  HighScoreTable table;
  defaultTable(table);
  mode_t mask = umask(022);
  ASSERT_TRUE(saveTable("hiscore.txt", table));
  EXPECT_EQ(fs::status("hiscore.txt").permissions(), fs::perms(0644));
  chmod("hiscore.txt", 0640);
  ASSERT_TRUE(saveTable("hiscore.txt", table));
  EXPECT_EQ(fs::status("hiscore.txt").permissions(), fs::perms(0640));
  umask(mask);
}

TEST_F(TableFile, ReadOnlyTableIsNotReplaced) {
  writeFile("hiscore.txt", "Old\r\n7\r\n");
  chmod("hiscore.txt", 0444);
  // The folder stays writable, so only the table's own mode can stop the rename.
  chmod(".", 0777);
  HighScoreTable table;
  defaultTable(table);
  // Root may write anything: look at the file as an ordinary user would.
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  bool saved = saveTable("hiscore.txt", table);
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile("hiscore.txt"), "Old\r\n7\r\n");
}

} // namespace
