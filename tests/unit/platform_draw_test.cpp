// Pictures on the pages: rounding, clipping, the three modes and the flood fill.
#include "platform/image.h"
#include "platform/screen.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Draws pictures and fills areas on the work page, then compares the pixels with an expectation
// worked out by simpler code in the tests. Pictures are checked against expectedPage, which tests
// the bounds of every single pixel, and fills against referenceFill, which walks the page with a
// plain stack. The fixture opens the screen before a test and owns the pictures it hands out until
// TearDown releases them. Tests that draw several cases on the same page must clear or overwrite
// it first, because the expectations start from a known background.
class PlatformDraw : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
  }
  void TearDown() override {
    for (Image*& image : images)
      releaseImage(image);
  }

  // A picture whose every pixel is distinct and non-zero, so any misplaced pixel shows.
  Image& numbered(int width, int height) {
    Image* image = createImage(width, height);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_NE(image, nullptr);
    for (int i = 0; i < width * height; ++i)
      image->pixels[i] = 0x00100000u + static_cast<uint32_t>(i);
    // The list stores pointers, so a reference returned earlier stays valid when the list grows.
    images.push_back(image);
    return *image;
  }

  // The result is one pixel high and as wide as the list; the numbers written by numbered() are
  // all overwritten.
  Image& fromPixels(const std::vector<uint32_t>& pixels) {
    Image& image = numbered(static_cast<int>(pixels.size()), 1);
    std::memcpy(image.pixels, pixels.data(), pixels.size() * sizeof(uint32_t));
    return image;
  }

  uint32_t* page() { return mutablePagePixels(workPageIndex()); }
  uint32_t at(int x, int y) { return pagePixels(workPageIndex())[y * ScreenWidth + x]; }

  std::vector<Image*> images;
};

// The page that an opaque picture at the whole-pixel position (left, top) must leave.
std::vector<uint32_t> expectedPage(const Image& image, int left, int top) {
  std::vector<uint32_t> expected(PagePixels, 0);
  for (int sy = 0; sy < imageHeight(image); ++sy)
    for (int sx = 0; sx < imageWidth(image); ++sx) {
      // The index is formed only once px and py are known to be on the page, so a far-off left
      // such as 1000000000 simply contributes no pixels.
      long px = static_cast<long>(left) + sx;
      long py = static_cast<long>(top) + sy;
      if (px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight)
        expected[py * ScreenWidth + px] = image.pixels[sy * imageWidth(image) + sx];
    }
  return expected;
}

// The whole page is compared, so a stray pixel far from the picture fails too. The expected list
// must hold PagePixels values.
bool pageEquals(const std::vector<uint32_t>& expected) {
  return std::memcmp(pagePixels(workPageIndex()), expected.data(), PagePixels * 4) == 0;
}

TEST_F(PlatformDraw, PositionsRoundHalvesAwayFromZero) {
  struct Case {
    float position;
    int pixel;
  };
  // 0.5 going to 1 rules out rounding halves to even, which would give 0, and -1.5 going to -2
  // rules out floor(x + 0.5), which would give -1. 0.484375 is 31/64, exact in a float and just
  // under the half.
  const Case cases[] = {{1.5f, 2},       {-1.5f, -2}, {-0.25f, 0}, {0.484375f, 0}, {0.5f, 1},
                        {-0.484375f, 0}, {-0.5f, -1}, {2.49f, 2},  {100.75f, 101}, {-3.5f, -4}};
  const Image& image = numbered(8, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    clearScreen();
    putImage(c.position, c.position, image, Opaque);
    EXPECT_TRUE(pageEquals(expectedPage(image, c.pixel, c.pixel)));
  }
}

TEST_F(PlatformDraw, ClipsAtEveryEdgeAndDrawsNothingWhollyOutside) {
  struct Case {
    float x, y;
    int left, top;
  };
  // At -5 three of the eight columns remain, at 636 four. Positions -8, 640 and 480 just touch the
  // page from outside and must draw nothing. 1e12 does not fit a 32-bit integer, so its
  // expectation uses 1000000000 instead, which is just as far off the page.
  const Case cases[] = {
      {-5, 100, -5, 100},        {636, 100, 636, 100},
      {100, -3, 100, -3},        {100, 477, 100, 477},
      {-3, -4, -3, -4},          {637, 477, 637, 477},
      {-3, 476, -3, 476},        {-8, 100, -8, 100},
      {640, 100, 640, 100},      {100, -8, 100, -8},
      {100, 480, 100, 480},      {-20, -20, -20, -20},
      {1e12f, 5, 1000000000, 5}, {-1e12f, -1e12f, -1000000000, -1000000000},
  };
  const Image& image = numbered(8, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    clearScreen();
    putImage(c.x, c.y, image, Opaque);
    EXPECT_TRUE(pageEquals(expectedPage(image, c.left, c.top)));
  }
  // A picture wider and taller than the page, hanging over all four edges at once.
  const Image& big = numbered(700, 500);
  clearScreen();
  // -31.5 rounds to -32, so the page shows picture columns 32 to 671 and rows 10 to 489, with no
  // background left.
  putImage(-31.5f, -10, big, Opaque);
  EXPECT_TRUE(pageEquals(expectedPage(big, -32, -10)));
}

TEST_F(PlatformDraw, NotANumberDrawsNothing) {
  const Image& image = numbered(8, 8);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each coordinate gets its own call, so a check of just one of them would leave pixels behind.
  putImage(nan, 10, image, Opaque);
  putImage(10, nan, image, Opaque);
  EXPECT_TRUE(pageEquals(std::vector<uint32_t>(PagePixels, 0)));
}

TEST_F(PlatformDraw, EachModeWritesWhatItShould) {
  // Thirteen pixels: a whole run of eight and a tail, to pass through every loop.
  const std::vector<uint32_t> source = {0x00FF00FF, 0xAAFF00FF, 0x12345678, 0xFF000000, 0x00FF00FE,
                                        0x80FFFFFF, 0x00FF00FF, 0x00010203, 0xFFFF00FF, 0x7F00FF00,
                                        0x00000000, 0x00FF00FF, 0xC0FFEE00};
  // The top byte is not zero, which tells a skipped pixel (still 0xDEADBEEF) from one that
  // Transparent wrote with its top byte cleared.
  constexpr uint32_t Under = 0xDEADBEEF;
  struct Case {
    PutMode mode;
    int start; // the first source pixel on the page (the picture hangs over the left edge)
  };
  const Case cases[] = {{Transparent, 0}, {Opaque, 0}, {Xor, 0},
                        {Transparent, 3}, {Opaque, 3}, {Xor, 3}};
  const Image& image = fromPixels(source);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.start);
    for (int x = 0; x < 20; ++x)
      page()[7 * ScreenWidth + x] = Under;
    // With start 3 the picture lies at x = -3, so column 0 shows source[3] and ten pixels remain:
    // a run of eight and a tail of two.
    putImage(static_cast<float>(-c.start), 7, image, c.mode);
    for (int x = 0; x < 20; ++x) {
      int s = x + c.start;
      uint32_t expected = Under;
      // Columns past the end of the picture keep Under, which catches a loop that writes a full
      // run of eight where only the tail is left.
      if (s < static_cast<int>(source.size())) {
        uint32_t p = source[s];
        if (c.mode == Opaque) expected = p;
        if (c.mode == Xor) expected = Under ^ p;
        // The key colour is matched on the low 24 bits: 0xAAFF00FF is skipped like 0x00FF00FF,
        // while 0x00FF00FE is drawn. A drawn pixel loses its top byte, so 0x80FFFFFF becomes
        // 0x00FFFFFF.
        if (c.mode == Transparent && (p & 0xFFFFFF) != 0xFF00FF) expected = p & 0xFFFFFF;
      }
      EXPECT_EQ(at(x, 7), expected) << "x " << x;
      EXPECT_EQ(at(x, 6), 0u);
      EXPECT_EQ(at(x, 8), 0u);
    }
  }
}

TEST_F(PlatformDraw, XorTwiceRestoresThePage) {
  // Multiplying by an odd number modulo 2^32 gives every pixel a different value, so a shifted or
  // misplaced write cannot go unnoticed.
  for (int i = 0; i < PagePixels; ++i)
    page()[i] = static_cast<uint32_t>(i) * 2654435761u;
  std::vector<uint32_t> before(pagePixels(workPageIndex()),
                               pagePixels(workPageIndex()) + PagePixels);
  const Image& image = numbered(29, 29);
  // This position rounds to (-8, 471), so 21 columns and 9 rows are visible and clipping is undone
  // as well.
  putImage(-7.5f, 470.5f, image, Xor);
  putImage(300, 200, image, Xor);
  // Without this check, a Xor mode that drew nothing would also pass.
  EXPECT_FALSE(pageEquals(before));
  putImage(300, 200, image, Xor);
  putImage(-7.5f, 470.5f, image, Xor);
  EXPECT_TRUE(pageEquals(before));
}

// A plain 4-connected fill to check the fast one against.
std::vector<uint32_t> referenceFill(std::vector<uint32_t> page, int x, int y, uint32_t colour) {
  if (page[y * ScreenWidth + x] == colour) return page;
  std::vector<int> todo = {y * ScreenWidth + x};
  // Pixels are coloured when pushed, not when popped. The colour doubles as the visited mark, so
  // no pixel enters the stack twice.
  page[todo[0]] = colour;
  while (!todo.empty()) {
    int at = todo.back();
    todo.pop_back();
    int px = at % ScreenWidth, py = at / ScreenWidth;
    const int near[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& n : near) {
      // The column check keeps px - 1 at column 0 from becoming the last pixel of the row above.
      if (n[0] < 0 || n[0] >= ScreenWidth || n[1] < 0 || n[1] >= ScreenHeight) continue;
      int i = n[1] * ScreenWidth + n[0];
      if (page[i] == colour) continue;
      page[i] = colour;
      todo.push_back(i);
    }
  }
  return page;
}

TEST_F(PlatformDraw, FloodFillStopsAtTheBorderColourOnly) {
  constexpr uint32_t Blue = 0x0000FF;
  // A box of the fill colour, its top-left corner missing: 4-connected, nothing leaks out.
  for (int x = 10; x <= 30; ++x)
    page()[10 * ScreenWidth + x] = page()[20 * ScreenWidth + x] = Blue;
  for (int y = 10; y <= 20; ++y)
    page()[y * ScreenWidth + 10] = page()[y * ScreenWidth + 30] = Blue;
  // The open corner touches the inside only diagonally, at (11, 11); its neighbours (11, 10) and
  // (10, 11) are still border.
  page()[10 * ScreenWidth + 10] = 0;
  // Inside, pixels of other colours are filled over like the black ones.
  page()[15 * ScreenWidth + 15] = 0xFF0000;
  // Differs from Blue in the top byte alone, so it is no border: the comparison must use all 32
  // bits.
  page()[16 * ScreenWidth + 20] = 0x010000FF;
  floodFill(20, 15, Blue);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 10 && x <= 30 && y >= 10 && y <= 20 && !(x == 10 && y == 10);
      ASSERT_EQ(at(x, y), inside ? Blue : 0u) << x << ", " << y;
    }
}

TEST_F(PlatformDraw, FloodFillCoversAWholePage) {
  floodFill(0, 0, 0x0000FF);
  for (int i = 0; i < PagePixels; ++i)
    ASSERT_EQ(pagePixels(workPageIndex())[i], 0x0000FFu) << i;
  // The page is now all blue, which is no longer the border colour, so the second fill must run
  // over it from the opposite corner.
  floodFill(639, 479, 0x00FF00);
  EXPECT_EQ(at(320, 240), 0x00FF00u);
}

TEST_F(PlatformDraw, FloodFillMatchesAPlainFillOnHardPages) {
  constexpr uint32_t Wall = 0x00FF00;
  // A serpentine corridor the height of the page, then scattered noise with many small spans.
  std::vector<uint32_t> serpentine(PagePixels, 0);
  // Walls stand on the odd rows with a single gap, at the right end on row 1, at the left end on
  // row 3, and so on, so the fill has to cross the full width between gaps.
  for (int y = 1; y < ScreenHeight; y += 2)
    for (int x = 0; x < ScreenWidth; ++x)
      if ((y / 2) % 2 == 0 ? x != ScreenWidth - 1 : x != 0) serpentine[y * ScreenWidth + x] = Wall;
  std::vector<uint32_t> noise(PagePixels, 0);
  uint32_t seed = 12345;
  for (uint32_t& p : noise) {
    seed = seed * 1664525u + 1013904223u;
    // Five of the sixteen values of the top four bits give a wall. The others give 0 to 255, which
    // can never equal Wall.
    p = (seed >> 28) < 5 ? Wall : (seed >> 8) & 0xFF;
  }
  // The start must not be a wall, or the fill would end at once.
  noise[240 * ScreenWidth + 320] = 0;
  struct Case {
    const std::vector<uint32_t>* page;
    int x, y;
  };
  // The noise must stay last, because the count after the loop reads the page it leaves.
  for (const Case& c : {Case{&serpentine, 0, 0}, Case{&noise, 320, 240}}) {
    std::memcpy(page(), c.page->data(), PagePixels * 4);
    floodFill(c.x, c.y, Wall);
    EXPECT_TRUE(pageEquals(referenceFill(*c.page, c.x, c.y, Wall)));
  }
  // The noise is no trivial case: the fill spread over most of the page.
  EXPECT_GT(std::count(page(), page() + PagePixels, Wall), PagePixels * 3 / 4);
}

TEST_F(PlatformDraw, FloodFillOutsideOrOnTheColourDoesNothing) {
  page()[5 * ScreenWidth + 5] = 0x0000FF;
  const std::vector<uint32_t> before(pagePixels(workPageIndex()),
                                     pagePixels(workPageIndex()) + PagePixels);
  // Computed blindly, (640, 0) would index the first pixel of row 1 and (0, 480) would lie past
  // the page. The last start, (5, 5), already has the fill colour.
  const int starts[][2] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {5, 5}};
  for (const auto& s : starts)
    floodFill(s[0], s[1], 0x0000FF);
  EXPECT_TRUE(pageEquals(before));
}

} // namespace
