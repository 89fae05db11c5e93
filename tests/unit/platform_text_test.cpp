// Text on the graphics page, the font, and what reaches the window.
#include "platform/font.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Prints text and compares the page, cell by cell, with the glyphs the font returns; the font
// itself is checked on its own through its raw bytes. Text positions are 1-based rows and columns
// of 8x8 pixels, so row 3, column 5 starts at pixel (32, 16). The last tests follow the two pages:
// drawing changes the work page, while setPages hands the visible one to the window, where the
// scripted backend lets the test inspect it.
constexpr uint32_t Ink = 0xFFFFFFFF;

class PlatformText : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
  }
  uint32_t* page() { return mutablePagePixels(workPageIndex()); }
  uint32_t at(int x, int y) { return pagePixels(workPageIndex())[y * ScreenWidth + x]; }

  // The 8x8 cell at a 1-based text position matches the glyph of a byte, every pixel painted.
  void expectCell(int row, int column, unsigned char byte) {
    const uint8_t* glyph = glyphFor(byte);
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        // Each glyph byte is one row, top row first, with the highest bit at the left: 0x81 paints
        // columns 0 and 7.
        uint32_t expected = (glyph[gy] >> (7 - gx)) & 1 ? Ink : 0u;
        // A failure here leaves this helper but not the test that called it.
        ASSERT_EQ(at((column - 1) * 8 + gx, (row - 1) * 8 + gy), expected)
            << "byte " << int(byte) << " at " << gx << ", " << gy;
      }
  }
};

std::string glyphBits(unsigned char byte) {
  // The explicit length of 8 matters, since glyphs contain zero bytes that would otherwise end the
  // string.
  return std::string(reinterpret_cast<const char*>(glyphFor(byte)), 8);
}

TEST(PlatformFont, PrintableBytesHaveDistinctGlyphsOthersTheHollowBox) {
  const std::string box = glyphBits(0);
  EXPECT_EQ(box, std::string("\xFF\x81\x81\x81\x81\x81\x81\xFF", 8));
  std::set<std::string> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string bits = glyphBits(static_cast<unsigned char>(byte));
    if (byte < 0x20 || byte > 0x7E) {
      EXPECT_EQ(bits, box);
      continue;
    }
    EXPECT_NE(bits, box);
    // The space must be blank and no other printable byte may be.
    EXPECT_EQ(bits == std::string(8, '\0'), byte == ' ');
    EXPECT_TRUE(seen.insert(bits).second) << "same glyph as an earlier byte";
  }
}

std::string characterBits(char32_t code) {
  return std::string(reinterpret_cast<const char*>(glyphForCharacter(code)), 8);
}

TEST(PlatformFont, Latin1LettersHaveGlyphsOfTheirOwnOtherCharactersTheBox) {
  const std::string box = glyphBits(0);
  std::set<std::string> seen;
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_EQ(characterBits(static_cast<char32_t>(byte)),
              glyphBits(static_cast<unsigned char>(byte)));
    // The ASCII glyphs go into the set first, so the accented letters below must differ from them
    // as well as from one another.
    seen.insert(glyphBits(static_cast<unsigned char>(byte)));
  }
  for (char32_t code = 0xC0; code <= 0xFF; ++code) {
    SCOPED_TRACE(static_cast<int>(code));
    EXPECT_NE(characterBits(code), box);
    EXPECT_TRUE(seen.insert(characterBits(code)).second) << "same glyph as another character";
  }
  // C1 controls, the Latin-1 signs, the first character past Latin-1, a far one.
  for (char32_t code : {0x7FU, 0x80U, 0x9FU, 0xA0U, 0xBFU, 0x100U, 0x20ACU, 0xFFFDU, 0x10FFFFU})
    EXPECT_EQ(characterBits(code), box) << static_cast<int>(code);
}

TEST(PlatformFont, AMarkedSmallLetterIsItsLetterWithTheMarkAbove) {
  struct Case {
    char32_t marked;
    char base;
    int firstRow; // the rows from here to the last one are the base letter's
    int lastRow;
  };
  // For à the mark may use rows 0 and 1, and rows 2 to 7 must equal those of a. The cedilla hangs
  // below, so ç is compared on rows 0 to 6 and only row 7 may differ.
  const Case cases[] = {{U'à', 'a', 2, 7}, {U'é', 'e', 2, 7}, {U'ñ', 'n', 2, 7}, {U'ö', 'o', 2, 7},
                        {U'ü', 'u', 2, 7}, {U'ý', 'y', 2, 7}, {U'ç', 'c', 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const std::string marked = characterBits(c.marked);
    const std::string base = glyphBits(static_cast<unsigned char>(c.base));
    int rows = c.lastRow - c.firstRow + 1;
    EXPECT_EQ(marked.substr(c.firstRow, rows), base.substr(c.firstRow, rows));
    // The shared rows are equal, so a difference can only come from the rows left out: the mark is
    // really there.
    EXPECT_NE(marked, base);
  }
}

TEST_F(PlatformText, EveryPixelOfACellIsPaintedWhiteOnBlack) {
  // A background that is neither black nor white exposes glyph pixels left unpainted, the black
  // ones included.
  for (int i = 0; i < PagePixels; ++i)
    page()[i] = 0x00336699;
  // The two cells cover x 32 to 47 and y 16 to 23, so the checks further down run along the pixels
  // just outside.
  locate(3, 5);
  printText("A\x01", false);
  expectCell(3, 5, 'A');
  expectCell(3, 6, 0x01);
  // The neighbours of the two cells are untouched.
  for (int x = 31; x <= 48; ++x) {
    EXPECT_EQ(at(x, 15), 0x00336699u);
    EXPECT_EQ(at(x, 24), 0x00336699u);
  }
  EXPECT_EQ(at(31, 16), 0x00336699u);
  EXPECT_EQ(at(48, 16), 0x00336699u);
}

TEST_F(PlatformText, CursorAdvancesWrapsAndBreaksLines) {
  locate(2, 79);
  printText("abc", true); // c wraps to row 3, column 1
  printText("d", false);  // the line break: row 4
  expectCell(2, 79, 'a');
  expectCell(2, 80, 'b');
  expectCell(3, 1, 'c');
  expectCell(4, 1, 'd');
  // Off the page nothing is drawn and nothing breaks.
  locate(61, 1);
  // The page has 480 / 8 = 60 text rows, so row 61 is the first one below it.
  printText("x", true);
  locate(1, -1);
  // The text starts at column -1: 0 and 1 fall off the page but still move the cursor, which puts
  // 2 in column 1 and 6 in column 5.
  printText("0123456", false);
  expectCell(1, 1, '2');
  expectCell(1, 5, '6');
}

TEST_F(PlatformText, IntegersHaveABlankOrAMinusSign) {
  struct Case {
    int32_t n;
    const char* text;
  };
  // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int32_t.
  const Case cases[] = {{63, " 63"},
                        {0, " 0"},
                        {-7, "-7"},
                        {2147483647, " 2147483647"},
                        {-2147483647 - 1, "-2147483648"}};
  int row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    locate(row, 1);
    printInteger(c.n, true);
    for (size_t i = 0; i < std::strlen(c.text); ++i)
      expectCell(row, static_cast<int>(i) + 1, static_cast<unsigned char>(c.text[i]));
    expectCell(row, static_cast<int>(std::strlen(c.text)) + 1, ' ');
    ++row;
  }
}

TEST_F(PlatformText, ClearScreenBlackensTheWorkPageAndHomesTheCursor) {
  // Work page 1 and visible page 0 differ here, so clearing the wrong one would show.
  setPages(1, 0);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < PagePixels; ++i)
      mutablePagePixels(p)[i] = 0x00ABCDEF;
  locate(10, 10);
  clearScreen();
  for (int i = 0; i < PagePixels; ++i)
    ASSERT_EQ(pagePixels(1)[i], 0u);
  EXPECT_EQ(pagePixels(0)[0], 0x00ABCDEFu);
  // The cursor stood at (10, 10) before the clear, so Z in the first cell proves it went home.
  printText("Z", false);
  expectCell(1, 1, 'Z');
}

TEST_F(PlatformText, OpeningShowsBlackPagesAndSetPagesPresentsTheVisiblePageWhole) {
  // This one present comes from openScreen in SetUp; the later counts build on it.
  EXPECT_EQ(scripted::presents(), 1);
  ASSERT_NE(scripted::lastPresented(), nullptr);
  for (int i = 0; i < PagePixels; ++i)
    ASSERT_EQ(scripted::lastPresented()[i], 0u);
  EXPECT_EQ(workPageIndex(), 0);
  EXPECT_EQ(visiblePageIndex(), 0);

  // The two patterns differ by one at every pixel, so presenting the wrong page cannot compare
  // equal.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < PagePixels; ++i)
      mutablePagePixels(p)[i] = static_cast<uint32_t>(i * 7 + p);
  setPages(0, 1);
  EXPECT_EQ(scripted::presents(), 2);
  EXPECT_EQ(std::memcmp(scripted::lastPresented(), pagePixels(1), PagePixels * 4), 0);
  // Drawing goes to the work page only.
  printText("x", false);
  EXPECT_NE(std::memcmp(pagePixels(0), pagePixels(1), 64), 0);
  setPages(1, 0);
  EXPECT_EQ(scripted::presents(), 3);
  EXPECT_EQ(std::memcmp(scripted::lastPresented(), pagePixels(0), PagePixels * 4), 0);

  // Opening again gives black pages with page 0 for both.
  ASSERT_TRUE(openScreen());
  // The pages were swapped and full of colour before this second opening, so neither the indexes
  // nor the black pixels can be left over from the first.
  EXPECT_EQ(workPageIndex(), 0);
  EXPECT_EQ(visiblePageIndex(), 0);
  for (int p = 0; p < 2; ++p)
    EXPECT_EQ(pagePixels(p)[PagePixels - 1], 0u);
}

} // namespace
