// The real window under SDL's dummy video driver (a 1024x768 desktop): its size, whole-multiple
// scale, letterbox and fullscreen, read back from what the window shows.
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_window.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class Window : public ::testing::Test {
protected:
  void SetUp() override { fresh(); }
  void TearDown() override { fresh(); }
  static void fresh() {
    shutdownScreen();
    settings = Settings{};
    sdlWindowForgetPlacement();
  }
};

// Every pixel differs from its neighbours, so a block or a shift out of place shows.
void drawPattern(int page) {
  uint32_t* pixels = mutablePagePixels(page);
  for (int i = 0; i < PagePixels; ++i)
    pixels[i] = (static_cast<uint32_t>(i) * 2654435761u >> 8) | 0x010101u;
}

// What the window shows, checked in full: page pixel (x, y) as a scale x scale block at
// (left, top), black everywhere else. Returns the first fault, "" when there is none.
std::string shownAs(int scale, int left, int top) {
  int width = 0, height = 0;
  sdlWindowSurfaceSize(&width, &height);
  const uint32_t* page = pagePixels(visiblePageIndex());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int px = x - left, py = y - top;
      bool inside = px >= 0 && py >= 0 && px < ScreenWidth * scale && py < ScreenHeight * scale;
      uint32_t want = inside ? page[(py / scale) * ScreenWidth + px / scale] & 0xFFFFFF : 0;
      if (sdlWindowPixel(x, y) != want)
        return "at " + std::to_string(x) + "," + std::to_string(y) + " of " +
               std::to_string(width) + "x" + std::to_string(height);
    }
  return "";
}

// Flips to the page; the wait lets a page held back by the 60-a-second limit go out.
void show(int page) {
  setPages(1 - page, page);
  sleepMs(20);
}

void expectSize(int width, int height) {
  int w = 0, h = 0;
  sdlWindowSurfaceSize(&w, &h);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
}

TEST_F(Window, OnA1024x768DesktopItOpensAt640x480) {
  ASSERT_TRUE(openScreen());
  expectSize(640, 480);
  drawPattern(1);
  show(1);
  EXPECT_EQ(shownAs(1, 0, 0), "");
}

TEST_F(Window, ScaleTwoShowsEveryGamePixelAsATwoByTwoBlock) {
  settings.scale = 2;
  ASSERT_TRUE(openScreen());
  expectSize(1280, 960);
  EXPECT_EQ(sdlWindowScale(), 2);
  drawPattern(1);
  show(1);
  EXPECT_EQ(shownAs(2, 0, 0), "");
}

TEST_F(Window, AResizedWindowShowsTheLargestFittingMultipleCentredOnBlack) {
  settings.scale = 3;
  ASSERT_TRUE(openScreen());
  drawPattern(1);
  show(1);
  EXPECT_EQ(shownAs(3, 0, 0), "");
  struct Case {
    int width, height, scale, left, top;
  } cases[] = {
      {1500, 1000, 2, 110, 20}, // 1280x960 in the middle
      {2000, 970, 2, 360, 5},   // height decides
      {700, 500, 1, 30, 10},    {1920, 1440, 3, 0, 0},
      {1930, 1450, 3, 5, 5},   // rows off the vectors' alignment
      {2600, 1960, 4, 20, 20}, // beyond the vector widenings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    sdlWindowResize(c.width, c.height);
    expectSize(c.width, c.height);
    EXPECT_EQ(sdlWindowScale(), c.scale);
    EXPECT_EQ(shownAs(c.scale, c.left, c.top), "");
    // A new page lands in the same place.
    drawPattern(0);
    mutablePagePixels(0)[0] = 0xABCDEF;
    show(0);
    EXPECT_EQ(shownAs(c.scale, c.left, c.top), "");
  }
}

TEST_F(Window, FullscreenFillsTheDesktopAndCarriesOverToTheNextWindowWithItsSize) {
  settings.scale = 1;
  ASSERT_TRUE(openScreen());
  sdlWindowResize(700, 500);
  drawPattern(1);
  show(1);
  sdlWindowToggleFullscreen();
  EXPECT_TRUE(sdlWindowIsFullscreen());
  expectSize(1024, 768);
  EXPECT_EQ(shownAs(1, 192, 144), "");

  // The next run's window opens as this one was left.
  closeScreen();
  ASSERT_TRUE(openScreen());
  EXPECT_TRUE(sdlWindowIsFullscreen());
  expectSize(1024, 768);
  drawPattern(1);
  show(1);
  EXPECT_EQ(shownAs(1, 192, 144), "");
  sdlWindowToggleFullscreen();
  EXPECT_FALSE(sdlWindowIsFullscreen());
  expectSize(700, 500);
  EXPECT_EQ(shownAs(1, 30, 10), "");

  closeScreen();
  ASSERT_TRUE(openScreen());
  EXPECT_FALSE(sdlWindowIsFullscreen());
  expectSize(700, 500);
}

TEST_F(Window, FullscreenFromTheStartWhenAskedFor) {
  settings.fullscreen = true;
  ASSERT_TRUE(openScreen());
  EXPECT_TRUE(sdlWindowIsFullscreen());
  expectSize(1024, 768);
  sdlWindowToggleFullscreen();
  expectSize(640, 480);
}

} // namespace
