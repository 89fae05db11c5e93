// Saving the table when other things happen at once: another game saving, links, folders that
// refuse new files or do not exist yet, and signals or a kill in the middle of a save.
#include "platform/settings.h"
#include "scores/high_scores.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool isTemporary(const std::string& name) {
  return name.size() == std::string("hiscore.txt.XXXXXX").size() &&
         name.rfind("hiscore.txt.", 0) == 0;
}

bool anyTemporary(const std::string& folder) {
  std::vector<std::string> names = entriesOf(folder);
  return std::any_of(names.begin(), names.end(), isTemporary);
}

// Ten rows from 1000 down by 100, named R0 to R9.
HighScoreTable steps() {
  HighScoreTable table;
  for (int i = 0; i < TableRows; ++i)
    table.rows[i] = {"R" + std::to_string(i), 1000 - 100 * i};
  table.nameWidth = 2;
  return table;
}

// The table as a game shows it after a run: read from the file, the run placed in it.
HighScoreTable shownAfter(const std::string& path, const std::string& name, int32_t score,
                          int& newRow) {
  HighScoreTable table;
  if (!loadTable(path.c_str(), table)) defaultTable(table);
  newRow = placeRun(table, score);
  if (newRow < TableRows) table.rows[newRow] = {name, score};
  return table;
}

// Waits until a save's new file shows in the folder; false when the child ended first or a
// generous deadline passed, the child then killed so that the test cannot hang on it.
bool waitForTemporary(const std::string& folder, pid_t child) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (anyTemporary(folder)) return true;
    if (waitpid(child, nullptr, WNOHANG) == child) return false;
    usleep(1000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return false;
}

int exitStatusOf(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class TableSave : public GameInTempFolder {
protected:
  void TearDown() override {
    settings = Settings{};
    GameInTempFolder::TearDown();
  }
};

// The second game reads the table before the first has saved; the lock makes it merge its row
// into what the first wrote rather than write over it.
TEST_F(TableSave, TwoGamesSavingAtOnceBothKeepTheirRows) {
  ASSERT_TRUE(saveTable("hiscore.txt", steps()));
  int rowA = 0, rowB = 0;
  HighScoreTable shownA = shownAfter("hiscore.txt", "Ann", 750, rowA);
  HighScoreTable shownB = shownAfter("hiscore.txt", "Bob", 450, rowB);
  pid_t first = fork();
  if (first == 0) {
    settings.testSaveDelayMs = 300;
    _exit(saveRun("hiscore.txt", shownA, rowA) ? 0 : 1);
  }
  ASSERT_TRUE(waitForTemporary(".", first));
  pid_t second = fork();
  if (second == 0) _exit(saveRun("hiscore.txt", shownB, rowB) ? 0 : 1);
  EXPECT_EQ(exitStatusOf(first), 0);
  EXPECT_EQ(exitStatusOf(second), 0);

  EXPECT_EQ(readFile("hiscore.txt"), "R0\r\n1000\r\nR1\r\n900\r\nR2\r\n800\r\nAnn\r\n750\r\n"
                                     "R3\r\n700\r\nR4\r\n600\r\nR5\r\n500\r\nBob\r\n450\r\n"
                                     "R6\r\n400\r\nR7\r\n300\r\n");
  EXPECT_EQ(entriesOf("."), std::vector<std::string>{"hiscore.txt"});
}

// Another program that keeps the lock cannot hang the game: after the wait it still merges its
// row into the table as the file holds it, without the lock.
TEST_F(TableSave, ALockKeptElsewhereIsWaitedForThenTheRowMergedWithoutIt) {
  ASSERT_TRUE(saveTable("hiscore.txt", steps()));
  int row = 0;
  HighScoreTable shown = shownAfter("hiscore.txt", "Cy", 5000, row);
  int folder = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  // Another file meanwhile: its rows stay, the run's row goes in among them.
  HighScoreTable other = steps();
  other.rows[0] = {"Elsewhere", 9000};
  ASSERT_TRUE(saveTable("hiscore.txt", other));
  settings.testLockWaitMs = 200;
  EXPECT_TRUE(saveRun("hiscore.txt", shown, row));
  close(folder);
  other.rows[placeRun(other, 5000)] = {"Cy", 5000};
  EXPECT_EQ(readFile("hiscore.txt"), tableFileText(other));
}

TEST_F(TableSave, LinksAreWrittenThroughToTheirTargets) {
  fs::create_directories("real/deeper");
  const struct {
    const char* what;
    const char* link;
    std::string target;
    const char* file; // what the link finally names
  } cases[] = {
      {"a relative link", "one.txt", "real/table.txt", "real/table.txt"},
      {"an absolute link", "two.txt", (fs::current_path() / "real/abs.txt").string(),
       "real/abs.txt"},
      {"a link to a link", "three.txt", "one.txt", "real/table.txt"},
      {"a link whose target is not there yet", "four.txt", "real/deeper/new.txt",
       "real/deeper/new.txt"},
  };
  writeFile("real/table.txt", "Old\r\n7\r\n");
  writeFile("real/abs.txt", "Old\r\n7\r\n");
  HighScoreTable table = steps();
  for (const auto& c : cases) {
    fs::create_symlink(c.target, c.link);
    ASSERT_TRUE(saveTable(c.link, table)) << c.what;
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.what;
    EXPECT_EQ(readFile(c.file), tableFileText(table)) << c.what;
    EXPECT_FALSE(anyTemporary(".") || anyTemporary("real") || anyTemporary("real/deeper"))
        << c.what;
    table.rows[0].entryScore += 1;
  }
}

// The XDG case: the table's folder and its parents do not exist before the first save.
TEST_F(TableSave, AMissingFolderIsMadePrivately) {
  mode_t mask = umask(022);
  HighScoreTable table = steps();
  EXPECT_TRUE(saveTable("data/fairway-havoc/hiscore.txt", table));
  umask(mask);
  EXPECT_EQ(readFile("data/fairway-havoc/hiscore.txt"), tableFileText(table));
  EXPECT_EQ(fs::status("data").permissions(), fs::perms(0700));
  EXPECT_EQ(fs::status("data/fairway-havoc").permissions(), fs::perms(0700));
}

// Runs body as an ordinary user in a child: root ignores mode bits.
template <typename Body> int asNobody(Body body) {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 && geteuid() == 0) _exit(100);
    if (geteuid() == 0 &&
        (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
      _exit(101);
    _exit(body() ? 0 : 1);
  }
  return exitStatusOf(child);
}

// A folder where no new file may be made, holding a table that may be written: the table is
// rewritten in place, longer or shorter than before.
TEST_F(TableSave, AReadOnlyFolderIsRewrittenInPlace) {
  chmod(".", 0755);
  fs::create_directory("locked");
  HighScoreTable longNames = steps();
  for (HighScoreRow& row : longNames.rows)
    row.entryName = std::string(40, 'L');
  const struct {
    HighScoreTable old;
    HighScoreTable table;
  } cases[] = {{steps(), longNames}, {longNames, steps()}, {steps(), longNames}};
  for (const auto& c : cases) {
    chmod("locked", 0755);
    writeFile("locked/hiscore.txt", tableFileText(c.old));
    chmod("locked/hiscore.txt", 0666);
    chmod("locked", 0555);
    EXPECT_EQ(asNobody([&] { return saveTable("locked/hiscore.txt", c.table); }), 0);
    EXPECT_EQ(readFile("locked/hiscore.txt"), tableFileText(c.table));
    EXPECT_EQ(entriesOf("locked"), std::vector<std::string>{"hiscore.txt"});
  }
  // A folder that refuses new files and a table that refuses writing: nothing changes.
  chmod("locked/hiscore.txt", 0644);
  EXPECT_EQ(asNobody([&] { return saveTable("locked/hiscore.txt", steps()); }), 1);
  EXPECT_EQ(readFile("locked/hiscore.txt"), tableFileText(longNames));
  chmod("locked", 0755);
}

// Every signal that can be caught waits for the save's end: the new table is there whole and
// its new file is gone, and then the signal is taken.
TEST_F(TableSave, EveryFatalSignalInTheMiddleOfASaveWaitsForItsEnd) {
  const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV,
                         SIGBUS, SIGFPE, SIGILL,  SIGUSR1, SIGALRM, SIGRTMIN + 2};
  HighScoreTable table = steps();
  for (int number : signals) {
    bool hit = false;
    // The pause only has to be long enough to be seen; a busy machine may need a longer one.
    for (int delay = 200; !hit && delay <= 3200; delay *= 4) {
      writeFile("hiscore.txt", "Old\r\n7\r\n");
      table.rows[0].entryScore = number;
      pid_t child = fork();
      if (child == 0) {
        settings.testSaveDelayMs = delay;
        saveTable("hiscore.txt", table);
        _exit(0);
      }
      hit = waitForTemporary(".", child);
      if (!hit) continue;
      kill(child, number);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // Taken after the save, before the child could go on; the sanitizers report some of
      // them and exit with a status of their own.
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(number);
      EXPECT_EQ(readFile("hiscore.txt"), tableFileText(table)) << strsignal(number);
      EXPECT_EQ(entriesOf("."), std::vector<std::string>{"hiscore.txt"}) << strsignal(number);
    }
    EXPECT_TRUE(hit) << strsignal(number) << ": never caught a save in its middle";
  }
}

// SIGKILL cannot be held off: a save killed outright leaves its new file, and the next save
// (holding the lock) removes it, and only what such a save leaves.
TEST_F(TableSave, TheNextSaveRemovesWhatAKilledOneLeft) {
  writeFile("hiscore.txt", "Old\r\n7\r\n");
  pid_t child = fork();
  if (child == 0) {
    settings.testSaveDelayMs = 60000;
    saveTable("hiscore.txt", steps());
    _exit(0);
  }
  ASSERT_TRUE(waitForTemporary(".", child));
  kill(child, SIGKILL);
  EXPECT_EQ(exitStatusOf(child), 128 + SIGKILL);
  EXPECT_EQ(readFile("hiscore.txt"), "Old\r\n7\r\n");
  EXPECT_TRUE(anyTemporary("."));
  // Look-alikes that no save makes stay.
  fs::create_directory("hiscore.txt.FOLDER");
  writeFile("hiscore.txt.bak", "x");
  writeFile("hiscore.txt.ab-def", "x");
  int row = 0;
  HighScoreTable shown = shownAfter("hiscore.txt", "Di", 8, row);
  EXPECT_TRUE(saveRun("hiscore.txt", shown, row));
  EXPECT_EQ(readFile("hiscore.txt"), tableFileText(shown));
  EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"hiscore.txt", "hiscore.txt.FOLDER",
                                                      "hiscore.txt.ab-def", "hiscore.txt.bak"}));
}

} // namespace
