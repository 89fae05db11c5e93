// The console grid of the high-score screen, read back through the scripted backend.
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes exactly ConsoleColumns characters, so no terminator is needed. On a blank row
// find_last_not_of returns npos, and npos + 1 wraps to 0, so erase empties the whole string.
std::string row(int r) {
  std::string text(consoleRowText(r), ConsoleColumns);
  return text.erase(text.find_last_not_of(' ') + 1);
}

// A character outside ASCII takes several bytes here, so byte positions match columns only up to
// the first such character.
std::string utf8Row(int r) {
  std::string text = consoleRowUtf8(r);
  return text.erase(text.find_last_not_of(' ') + 1);
}

class PlatformConsole : public ::testing::Test {
protected:
  // Prints while the graphics page is open and then closes it, so each test starts in the console
  // and the first can check that page text did not carry over.
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
    printText("left on the page", false);
    closeScreen();
  }
};

TEST_F(PlatformConsole, ClosingTheWindowGivesABlankConsole) {
  EXPECT_FALSE(scripted::windowOpen());
  EXPECT_TRUE(scripted::consoleActive());
  // Rows and columns count from 1.
  for (int r = 1; r <= ConsoleRows; ++r)
    ASSERT_EQ(row(r), "");
  EXPECT_EQ(consoleCursorRow(), 1);
  EXPECT_EQ(consoleCursorColumn(), 1);
}

TEST_F(PlatformConsole, TextGoesWhereLocatedAndLinesBreak) {
  locate(1, 1);
  printText("Niblick", true);
  locate(1, 15);
  // A number that is not negative has a blank where a minus would stand: the blank falls in column
  // 15 and 250000 starts in 16. The -1 below uses that place for its sign, so it follows "Dimple"
  // directly.
  printInteger(250000, true);
  locate(2, 1);
  printText("Dimple", false);
  printInteger(-1, false);
  printText("!", true);
  printText("next", false);
  EXPECT_EQ(row(1), "Niblick        250000");
  EXPECT_EQ(row(2), "Dimple-1!");
  EXPECT_EQ(row(3), "next");
  EXPECT_EQ(consoleCursorRow(), 3);
  EXPECT_EQ(consoleCursorColumn(), 5);

  clearScreen();
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(consoleCursorRow(), 1);
  EXPECT_EQ(consoleCursorColumn(), 1);
}

TEST_F(PlatformConsole, LongTextWrapsAndTheBottomRowDoesNotScroll) {
  // Columns 78 to 80 take "abc" and the rest wraps to row 2.
  locate(1, 78);
  printText("abcde", false);
  EXPECT_EQ(row(1), std::string(77, ' ') + "abc");
  EXPECT_EQ(row(2), "de");
  // Positions are held to the grid, and text below its last row is lost.
  locate(99, 99);
  EXPECT_EQ(consoleCursorRow(), ConsoleRows);
  EXPECT_EQ(consoleCursorColumn(), ConsoleColumns);
  // Only "x" fits, in the last cell. "yz" and the next line fall below the grid, and row 1 still
  // holding "abc" shows that nothing scrolled.
  printText("xyz", true);
  printText("gone", true);
  EXPECT_EQ(row(ConsoleRows), std::string(79, ' ') + "x");
  EXPECT_EQ(row(1), std::string(77, ' ') + "abc");
  // Positions that are too small become row 1, column 1. Only three cells are overwritten: 3
  // letters, 74 blanks and the old "abc" make 80.
  locate(0, -5);
  printText("top", false);
  EXPECT_EQ(row(1), "top" + std::string(74, ' ') + "abc");
}

TEST_F(PlatformConsole, ControlBytesShowAsQuestionMarksAndUtf8OnlyInAUtf8Console) {
  const std::string text = "a\tb\x01\x7f\xc3\xa9\n\x1b[2J\xc2\x85\xe2\x80\xae\xff\xc3";
  printText(text.c_str(), false);
  // Outside UTF-8 each byte is judged alone: the six bytes between "b" and "[2J" give six marks
  // and the seven after it give seven. The line feed inside the text is also a mark, not a line
  // break.
  EXPECT_EQ(utf8Row(1), "a?b??????[2J???????");
  scripted::setConsoleUtf8(true);
  clearScreen();
  printText(text.c_str(), false);
  // C1 controls, direction overrides and broken sequences still show as "?".
  EXPECT_EQ(utf8Row(1), "a?b??\xc3\xa9??[2J????");
  // The plain row has one character per cell, so the accented letter, two bytes in the UTF-8 row,
  // is a single "?" here.
  EXPECT_EQ(row(1), "a?b?????[2J????");
}

TEST_F(PlatformConsole, WideCharactersTakeTwoCellsAndNeverStartInTheLastColumn) {
  scripted::setConsoleUtf8(true);
  const char* middle = "\xe4\xb8\xad"; // two cells wide
  locate(1, 79);
  printText(middle, false);
  printText(middle, false);
  // The 78 blanks before it are one byte each, so byte 78 is column 79.
  EXPECT_EQ(consoleRowUtf8(1).substr(78), "\xe4\xb8\xad");
  // The second did not fit in column 80: it wrapped, and the cursor stands after it.
  EXPECT_EQ(consoleRowUtf8(2).substr(0, 4), "\xe4\xb8\xad ");
  EXPECT_EQ(consoleCursorRow(), 2);
  EXPECT_EQ(consoleCursorColumn(), 3);
  // Writing over either half leaves a blank in the other, never half a character.
  locate(2, 2);
  // Column 2 holds the right half of the wide character, so its left half in column 1 turns blank.
  // The "y" below does the reverse, landing on a left half.
  printText("x", false);
  EXPECT_EQ(consoleRowUtf8(2).substr(0, 3), " x ");
  locate(1, 79);
  printText("y", false);
  EXPECT_EQ(consoleRowUtf8(1).substr(78), "y ");
  // Four bytes but three cells, since the last letter takes two bytes.
  EXPECT_EQ(consoleTextWidth("Zo\xc3\xab", 4), 3);
}

TEST_F(PlatformConsole, ReadLineShowsThePromptEchoesAndEndsTheRow) {
  scripted::typeLine("Bob the Builder");
  scripted::typeLine("overlong");
  locate(4, 3);
  char line[MaxLineLength];
  EXPECT_EQ(readLine("Name: ", line, sizeof line), 15);
  EXPECT_STREQ(line, "Bob the Builder");
  // The screen as last shown, while waiting for input: the prompt is there but the typed name is
  // not. The echo appears in the grid row checked next.
  EXPECT_EQ(scripted::consoleScreen(), "\n\n\n  Name:");
  EXPECT_EQ(row(4), "  Name: Bob the Builder");
  EXPECT_EQ(consoleCursorRow(), 5);
  EXPECT_EQ(consoleCursorColumn(), 1);

  char small[5];
  // Five bytes hold four characters and the terminator. The rest of "overlong" is dropped, as the
  // next read finds no input and returns -1 with an empty string instead of "long".
  EXPECT_EQ(readLine("", small, sizeof small), 4);
  EXPECT_STREQ(small, "over");
  EXPECT_EQ(readLine("", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
}

TEST_F(PlatformConsole, PollKeyShowsTheScreenAndGivesKeysOneOrTwoBytes) {
  locate(12, 1);
  printText("Play again?", true);
  scripted::typeKeys(std::string("y\xff\x48", 3));
  char key[2] = {};
  EXPECT_EQ(pollKey(key), 1);
  EXPECT_EQ(key[0], 'y');
  EXPECT_EQ(scripted::consoleScreen(), std::string(11, '\n') + "Play again?");
  // A first byte of 255 announces a two-byte key, and one call delivers both bytes.
  EXPECT_EQ(pollKey(key), 2);
  EXPECT_EQ(static_cast<unsigned char>(key[0]), 255);
  EXPECT_EQ(key[1], 0x48);
  EXPECT_EQ(pollKey(key), -1);
}

TEST_F(PlatformConsole, WhatWasPrintedLastIsShownBeforeTheConsoleIsLeft) {
  printText("final words", false);
  // Opening the screen has to show pending text first, because nothing here polls or reads a key
  // to make it visible.
  ASSERT_TRUE(openScreen());
  EXPECT_EQ(scripted::consoleScreen(), "final words");
  EXPECT_FALSE(scripted::consoleActive());
  // Back on the graphics page, text is drawn there and the console is left alone.
  printText("on the page", false);
  EXPECT_EQ(row(1), "final words");
}

TEST(PlatformKeyboard, KeysFollowTheTimelineAndWaitsTestEvery50Ms) {
  resetWholeGame();
  scripted::keyAt(0.3, ScanUp, true);
  scripted::keyAt(0.6, ScanUp, false);
  scripted::pressAt(1.0);
  EXPECT_FALSE(isKeyDown(ScanUp));
  // Sleeping moves the scripted clock, so no real time passes. A key event due at exactly the new
  // time already counts.
  sleepMs(300);
  EXPECT_DOUBLE_EQ(scripted::now(), 0.3);
  EXPECT_TRUE(isKeyDown(ScanUp));
  EXPECT_FALSE(isKeyDown(ScanDown));
  // The Up press at 0.3 came before the wait: only the press at 1.0 ends it.
  waitForKey();
  EXPECT_FALSE(isKeyDown(ScanUp));
  // The wait looks every 50 ms, so it ends at the first look at or after 1.0, which is before
  // 1.05.
  EXPECT_GE(scripted::now(), 1.0);
  EXPECT_LT(scripted::now(), 1.0 + 0.05);
}

} // namespace
