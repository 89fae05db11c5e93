// Console text: UTF-8 decoding, what a cell may show, and widths by cells.
#include "platform/text_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCells, DecodingTakesWholeCharactersAndOneQuestionMarkPerBrokenSequence) {
  struct Case {
    std::string bytes;
    bool valid;
    size_t taken;
    char32_t code; // when valid
  } cases[] = {
      {"A", true, 1, U'A'},
      {"\xc3\xab", true, 2, U'\u00eb'},
      {"\xe4\xb8\xad", true, 3, U'\u4e2d'},
      {"\xf0\x9f\x98\x80", true, 4, U'\U0001F600'},
      {"\xc3", false, 1, 0},             // cut short at the end
      {"\xe2\x82x", false, 2, 0},        // cut short by a byte that is no continuation
      {"\x80", false, 1, 0},             // a stray continuation byte
      {"\xc0\xaf", false, 1, 0},         // overlong "/"
      {"\xe0\x80\xaf", false, 1, 0},     // overlong again
      {"\xed\xa0\x80", false, 1, 0},     // a surrogate
      {"\xf4\x90\x80\x80", false, 1, 0}, // past U+10FFFF
      {"\xff", false, 1, 0},
  };
  for (const Case& c : cases) {
    char32_t code = 0;
    bool valid = !c.valid;
    EXPECT_EQ(decodeUtf8(c.bytes.data(), c.bytes.size(), code, valid), c.taken) << c.bytes;
    EXPECT_EQ(valid, c.valid) << c.bytes;
    if (c.valid) {
      EXPECT_EQ(code, c.code) << c.bytes;
      std::string again;
      appendUtf8(again, code);
      EXPECT_EQ(again, c.bytes);
    }
  }
}

TEST(TextCells, OnlyCharactersATerminalDrawsSafelyShowAsThemselves) {
  struct Case {
    char32_t code;
    char32_t shown;
    int width;
  } cases[] = {
      {U'e', U'e', 1},           {U'\u00eb', U'\u00eb', 1},
      {U'\u4e2d', U'\u4e2d', 2}, {U'\U0001F600', U'\U0001F600', 2},
      {0x1B, U'?', 1},           {0x7F, U'?', 1},
      {0x85, U'?', 1}, // controls
      {0x202E, U'?', 1},         {0x2066, U'?', 1},
      {0x200F, U'?', 1}, // direction
      {0x0301, U'?', 1},         {0x200B, U'?', 1},
      {0x0378, U'?', 1}, // no width
  };
  for (const Case& c : cases) {
    ShownChar shown = shownChar(c.code);
    EXPECT_EQ(shown.code, c.shown) << std::hex << static_cast<uint32_t>(c.code);
    EXPECT_EQ(shown.width, c.width) << std::hex << static_cast<uint32_t>(c.code);
  }
}

TEST(TextCells, WidthsAndFittingStartsCountCellsInUtf8AndBytesOtherwise) {
  const std::string zoe = "Zo\xc3\xab";
  EXPECT_EQ(textWidth(zoe.data(), zoe.size(), true), 3);
  EXPECT_EQ(textWidth(zoe.data(), zoe.size(), false), 4);
  const std::string wide = "\xe4\xb8\xad\xe6\x96\x87!"; // two wide characters and "!"
  EXPECT_EQ(textWidth(wide.data(), wide.size(), true), 5);
  // A wide character that would stick out is left out whole.
  EXPECT_EQ(fittingPrefix(wide.data(), wide.size(), 3, true), 3u);
  EXPECT_EQ(fittingPrefix(wide.data(), wide.size(), 4, true), 6u);
  EXPECT_EQ(fittingPrefix(zoe.data(), zoe.size(), 3, false), 3u);
  const std::string broken = "a\xe2\x82z";
  EXPECT_EQ(textWidth(broken.data(), broken.size(), true), 3);
}

} // namespace
