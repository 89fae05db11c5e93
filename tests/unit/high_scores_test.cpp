// The high-score screen: placing a run, name entry, the layout on the console and the prompt.
#include "platform/console.h"
#include "platform/scripted/scripted.h"
#include "scores/high_scores.h"
#include "core/game_state.h"
#include "support/game_fixture.h"
#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::string, int32_t>>;

const Rows DefaultRows = {
    {"Niblick", 250000}, {"Sandwedge", 200000}, {"Albatross", 150000}, {"Greenskeepers", 100000},
    {"Lob", 50000},      {"Birdie", 25000},     {"Eagle", 12500},      {"Hazardous", 6250},
    {"Mulligan", 3125},  {"Dimple", 1}};

std::string fileOf(const Rows& rows) {
  std::string text;
  for (const auto& [name, score] : rows)
    text += name + "\r\n" + std::to_string(score) + "\r\n";
  return text;
}

Rows inserted(Rows rows, size_t at, const std::string& name, int32_t score) {
  rows.insert(rows.begin() + static_cast<long>(at), {name, score});
  rows.resize(10);
  return rows;
}

// Screen row as shown, trailing blanks cut.
std::string screenRow(int row) {
  std::string text(consoleRowText(row), ConsoleColumns);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class HighScoreScreen : public GameInTempFolder {
protected:
  bool run(int32_t score, const std::string& keys = "n") {
    game.score = score;
    scripted::typeKeys(keys);
    return showHighScores();
  }
};

TEST_F(HighScoreScreen, RunIsPlacedBelowEqualScoresAgainstTheDefaultTable) {
  struct Case {
    int32_t score;
    int newRow; // 10: no entry
  } cases[] = {{100000, 4}, {0, 10}, {1, 10}, {2, 9}, {250001, 0}, {-5, 10}};
  for (const Case& c : cases) {
    std::remove("hiscore.txt");
    scripted::reset();
    if (c.newRow < 10) scripted::typeLine("Ann");
    EXPECT_FALSE(run(c.score));
    Rows expected = c.newRow < 10 ? inserted(DefaultRows, c.newRow, "Ann", c.score) : DefaultRows;
    EXPECT_EQ(readFile("hiscore.txt"), fileOf(expected)) << c.score;
    EXPECT_EQ(screenRow(12), "Play again?") << c.score;
    // After an entry every row is shown again, the new one included.
    EXPECT_EQ(screenRow(1), expected[0].first + std::string(15 - expected[0].first.size(), ' ') +
                                std::to_string(expected[0].second))
        << c.score;
  }
  // Dimple drops out, Lob moves under the new entry.
  std::remove("hiscore.txt");
  scripted::typeLine("Ann");
  run(100000);
  EXPECT_EQ(screenRow(4), "Greenskeepers  100000");
  EXPECT_EQ(screenRow(5), "Ann            100000");
  EXPECT_EQ(screenRow(6), "Lob            50000");
  EXPECT_EQ(scripted::consoleScreen().find("Dimple"), std::string::npos);
}

TEST_F(HighScoreScreen, DefaultLayoutAndAWideNewName) {
  run(0);
  for (int i = 0; i < 10; ++i) {
    const char* row = consoleRowText(i + 1);
    std::string name = DefaultRows[i].first;
    EXPECT_EQ(std::string(row, name.size()), name);
    EXPECT_EQ(row[14], ' ');
    EXPECT_EQ(std::string(row + 15, std::to_string(DefaultRows[i].second).size()),
              std::to_string(DefaultRows[i].second));
  }
  std::string wide(20, 'W');
  scripted::typeLine(wide);
  run(300000);
  EXPECT_EQ(screenRow(1), wide + "  300000");
  EXPECT_EQ(screenRow(2), "Niblick" + std::string(15, ' ') + "250000");
  EXPECT_EQ(consoleRowText(2)[22], '2');
}

TEST_F(HighScoreScreen, TypedLineGivesItsFirstField) {
  struct Case {
    std::string typed;
    std::string name;
    std::string line; // as written to the file
  } cases[] = {
      {"  Bob  ", "Bob  ", "Bob  "},
      {"Smith, J", "Smith", "Smith"},
      {"", "", ""},
      {"\"Smith, J\"", "Smith, J", "\"Smith, J\""},
      {"\"  lead", "  lead", "\"  lead\""},
      {"a\x01z", "a\x01z", "a\x01z"},
  };
  for (const Case& c : cases) {
    std::remove("hiscore.txt");
    scripted::reset();
    scripted::typeLine(c.typed);
    run(300000);
    EXPECT_EQ(readFile("hiscore.txt").substr(0, c.line.size() + 10), c.line + "\r\n300000\r\n")
        << c.typed;
    HighScoreTable table;
    ASSERT_TRUE(loadTable("hiscore.txt", table));
    EXPECT_EQ(table.rows[0].entryName, c.name) << c.typed;
  }
  // A control byte never reaches the terminal: the grid shows a placeholder.
  EXPECT_EQ(screenRow(1), "a?z            300000");
}

TEST_F(HighScoreScreen, EndOfInputAtTheNamePromptSavesAnEmptyName) {
  EXPECT_FALSE(run(300000, ""));
  EXPECT_EQ(readFile("hiscore.txt"), fileOf(inserted(DefaultRows, 0, "", 300000)));
  EXPECT_EQ(screenRow(1), std::string(15, ' ') + "300000");
}

TEST_F(HighScoreScreen, OnlyLowerCaseYOrNAnswers) {
  struct Case {
    std::string keys;
    bool again;
    double slept; // 10 ms only once nothing is pending
  } cases[] = {{"y", true, 0},
               {"n", false, 0},
               {"YNxy", true, 0},
               {"\r\nYn", false, 0},
               {"Y", false, 0}}; // then the input ends, which never answers "y"
  for (const Case& c : cases) {
    scripted::reset();
    EXPECT_EQ(run(0, c.keys), c.again) << c.keys;
    EXPECT_NEAR(scripted::now(), c.slept, 1e-9) << c.keys;
    EXPECT_EQ(readFile("hiscore.txt"), fileOf(DefaultRows)) << c.keys;
  }
}

TEST_F(HighScoreScreen, TableFromTheFileIsNeitherSortedNorPadded) {
  writeFile("hiscore.txt", "Ann\r\n500\r\n");
  run(0);
  EXPECT_EQ(screenRow(1), "Ann  500");
  for (int r = 2; r <= 10; ++r)
    EXPECT_EQ(screenRow(r), "     0") << r;
  EXPECT_EQ(readFile("hiscore.txt"), fileOf(inserted({}, 0, "Ann", 500)));

  writeFile("hiscore.txt", "Low\r\n100\r\nHigh\r\n500\r\n");
  scripted::typeLine("Mid");
  run(200);
  EXPECT_EQ(readFile("hiscore.txt"),
            fileOf(inserted({{"Low", 100}, {"High", 500}}, 0, "Mid", 200)));
}

TEST_F(HighScoreScreen, WideNamesKeepTheScoreInsideTheConsole) {
  std::string longName(78, 'L');
  std::string file = longName + "\r\n250000\r\nb\r\n5\r\nc\r\n-2147483648\r\n";
  writeFile("hiscore.txt", file);
  run(INT32_MIN);
  // " 250000" is 7 wide: it starts at column 74, the name cut to the 73 before it.
  EXPECT_EQ(screenRow(1), std::string(73, 'L') + " 250000");
  // Even " 5" moves back a column.
  EXPECT_EQ(screenRow(2), "b" + std::string(78, ' ') + "5");
  EXPECT_EQ(screenRow(3), "c" + std::string(68, ' ') + "-2147483648");
  EXPECT_EQ(readFile("hiscore.txt").substr(0, file.size()), file);
}

// Up to the width at which the score would leave the 80 columns, it stands where the table's
// layout puts it, its blank at column width + 2; past that it moves only as far as it must.
TEST_F(HighScoreScreen, TheScoreMovesOnlyAsFarAsKeepsItInside) {
  for (int width : {71, 72, 73, 74, 78}) {
    writeFile("hiscore.txt", std::string(width, 'L') + "\r\n250000\r\n");
    run(INT32_MIN);
    int column = std::min(width + 2, 74);
    std::string name(std::min(width, column - 1), 'L');
    EXPECT_EQ(screenRow(1), name + std::string(column - 1 - name.size(), ' ') + " 250000") << width;
  }
}

TEST_F(HighScoreScreen, InAUtf8ConsoleScoresArePlacedByTheWidthNamesShowIn) {
  scripted::setConsoleUtf8(true);
  const std::string zoeWithDiaeresis = "Zo\xc3\xab";
  const std::string wide = "\xe4\xb8\xad\xe6\x96\x87"; // four cells
  writeFile("hiscore.txt", "Zoe\r\n500\r\n" + zoeWithDiaeresis + "\r\n400\r\n");
  scripted::typeLine(wide + "x");
  run(450);
  auto shownRow = [](int row) {
    std::string text = consoleRowUtf8(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(shownRow(1), "Zoe    500");
  EXPECT_EQ(shownRow(2), wide + "x  450");
  EXPECT_EQ(shownRow(3), zoeWithDiaeresis + "    400");
  // The file keeps the bytes as typed.
  const std::string kept =
      "Zoe\r\n500\r\n" + wide + "x\r\n450\r\n" + zoeWithDiaeresis + "\r\n400\r\n";
  EXPECT_EQ(readFile("hiscore.txt").substr(0, kept.size()), kept);

  // A name too wide for the console is cut before the score, in whole characters.
  std::string longName;
  for (int i = 0; i < 40; ++i)
    longName += wide.substr(0, 3);
  writeFile("hiscore.txt", "a\r\n9\r\n" + longName + "\r\n5\r\n");
  run(0);
  // 80 cells of name: " 5" goes to column 79, after 39 whole characters.
  EXPECT_EQ(shownRow(2), longName.substr(0, 3 * 39) + " 5");
}

} // namespace
